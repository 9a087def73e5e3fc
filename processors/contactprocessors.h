// The processors of the contact and group replies: the edited, new, starred and deleted contacts,
// a contact's new photo, its detail, the backup and import progress, the contact and group lists,
// the group changes (threads of their own, made by the factory), and the bulk channel's photos,
// labels and changed contacts (run in a receive worker).
#pragma once

#include "agent/request/chandlerecvdata.h"
#include "processors/abstractdatamanager.h"

#define MARLO_CONTACT_PROCESSOR(Name)                                                                                 \
    class Name : public AbstractDataManager                                                                           \
    {                                                                                                                 \
    public:                                                                                                           \
        Name(bool error, STUSKTRES reply) : AbstractDataManager(error, std::move(reply)) {}                           \
        ~Name() override;                                                                                             \
                                                                                                                      \
    protected:                                                                                                        \
        void process() override;                                                                                      \
    };

MARLO_CONTACT_PROCESSOR(ProcessAndroidContactUpdate)    // 30019: stored, list entry replaced, refills
MARLO_CONTACT_PROCESSOR(ProcessAndroidContactInsert)    // 30075: stored, appended, refills
MARLO_CONTACT_PROCESSOR(ProcessAndroidContactStarred)   // 30008: star stored and listed
MARLO_CONTACT_PROCESSOR(ProcessAndroidContactDelete)    // 30007: removed, their calls detached
MARLO_CONTACT_PROCESSOR(ProcessAndroidContactNewPhoto)  // 30076: the picture copied in as the photo
MARLO_CONTACT_PROCESSOR(ProcessAndroidContactComplete)  // 30006: the phone's detail, passed on
MARLO_CONTACT_PROCESSOR(ProcessAndroidContactImport)    // 30001: progress
MARLO_CONTACT_PROCESSOR(ProcessAndroidContactBackup)    // 30000: progress
MARLO_CONTACT_PROCESSOR(ProcessAndrioCantactData)       // 30005: the phone's contact list and counts
MARLO_CONTACT_PROCESSOR(ProcessAndroidGroupsQuery)      // 30010: the phone's groups and their sizes
MARLO_CONTACT_PROCESSOR(ProcessAndroidGroupsInsert)     // 30073: the new group stored
MARLO_CONTACT_PROCESSOR(ProcessAndroidGroupsUpdate)     // 30011: a group's new title stored
MARLO_CONTACT_PROCESSOR(ProcessAndroidGroupsDelete)     // 30012: a group removed

#undef MARLO_CONTACT_PROCESSOR

#define MARLO_CONTACT_HANDLER(Name)                                                                                   \
    class Name : public CHandleRecvData                                                                               \
    {                                                                                                                 \
    public:                                                                                                           \
        Name() = default;                                                                                             \
        ~Name() override;                                                                                             \
        void handle(bool error, STUSKTRES reply) override;                                                            \
    };

MARLO_CONTACT_HANDLER(ProcessAndroidContactPhotos)      // 30085: one photo item each, stored per request
MARLO_CONTACT_HANDLER(ProcessAndroidContactLabels)      // 30015: the label tables
MARLO_CONTACT_HANDLER(ProcessAndroidContactPhoto)       // 30014: one contact's changed photo
MARLO_CONTACT_HANDLER(ProcessAndrioCantactChangeData)   // 30097: a changed contact's rows, refills

#undef MARLO_CONTACT_HANDLER

// The bulk processor of a contact code (owned by the caller), or null for another code.
CHandleRecvData *createContactHandler(int code);
// Start-up: the handlers join the bulk channel and the contact queries get the program-wide
// contact list. Calling it again changes nothing.
void installContactProcessors();
// Start-up, once the receive side exists: the bulk channel's reset drops the collected photos.
void installContactPhotoReset();

// The member counts of groupLookup for the screens, under 130001:
//   [{"id":"-1","count":"4"},{"id":"2","count":"1"}]
QString groupMemberCountsJson();
void sendGroupMemberCounts();

// The photos of the start-up load: items collected until every item of their request has come.
int contactPhotoChunkCount();
void clearContactPhotoChunks();
