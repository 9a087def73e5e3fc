// The agent request builders: one class per agent command, named REQTA + the command. Plain
// builders are made on the sender's stack; CBulidJson builders are chosen by code at run time.
// A builder given the wrong number of arguments returns a default record (type 0), never sent.
#pragma once

#include "agent/request/reqtabuilder.h"

#define MARLO_POLY_BUILDER(Name)                       \
    class Name : public CBulidJson                     \
    {                                                  \
    public:                                            \
        Name() = default;                              \
        ~Name() override = default;                    \
        STUSKTREQ build(QStringList arguments) override; \
    };

#define MARLO_PLAIN_BUILDER(Name)                      \
    class Name                                         \
    {                                                  \
    public:                                            \
        STUSKTREQ build(QStringList arguments);        \
    };

// Device and status (bulk channel).
MARLO_POLY_BUILDER(REQTAGetCommonInfo)      // 30044 {"cmd":"get_common_infos"}$
MARLO_POLY_BUILDER(REQTAGetMemoryInfo)      // 30045 {"cmd":"get_memory_info"}$
MARLO_POLY_BUILDER(REQTAFtpInfo)            // 30050 ftp_info with the configured FTP login
MARLO_POLY_BUILDER(REQTASimGemini)          // 30051 {"cmd":"sim_gemini"}$
MARLO_POLY_BUILDER(REQTABatteryQuery)       // 30053 {"cmd":"battery_query"}$
MARLO_POLY_BUILDER(REQTAWhetherRoot)        // 30058 {"cmd":"whetherRoot"}$

// Contacts and groups.
MARLO_PLAIN_BUILDER(REQTAContactDelete)     // 30007
MARLO_PLAIN_BUILDER(REQTAContactStarred)    // 30008
MARLO_PLAIN_BUILDER(REQTAGroupsUpdate)      // 30011
MARLO_PLAIN_BUILDER(REQTAGroupsDelete)      // 30012
MARLO_PLAIN_BUILDER(REQTAContactUpdate)     // 30019, stepwise
MARLO_PLAIN_BUILDER(REQTAGroupsInsert)      // 30073
MARLO_PLAIN_BUILDER(REQTAContactInsert)     // 30075, stepwise
MARLO_PLAIN_BUILDER(REQTAContactNewPhoto)   // 30076, stepwise, sends a picture file
MARLO_POLY_BUILDER(REQTAContactPhoto)       // 30014 (bulk)
MARLO_POLY_BUILDER(REQTAContactLabels)      // 30015 (bulk)
MARLO_POLY_BUILDER(REQTAContactPhotos)      // 30085 (bulk)
MARLO_POLY_BUILDER(REQTAContactChangeData)  // 30097 (bulk)

// Messages.
MARLO_PLAIN_BUILDER(REQTASmsDelete)           // 30025
MARLO_PLAIN_BUILDER(REQTASmsDelConversation)  // 30021

// Media and files.
MARLO_PLAIN_BUILDER(REQTASetWallPaper)      // 30066
MARLO_PLAIN_BUILDER(REQTASetRingTone)       // 30067
MARLO_PLAIN_BUILDER(REQTADeleteMusicFile)   // 30086
MARLO_PLAIN_BUILDER(REQTADeletePicFile)     // 30087
MARLO_PLAIN_BUILDER(REQTADeleteVideoFile)   // 30088: exactly one path
MARLO_POLY_BUILDER(REQTAAudioData)          // 30062 (bulk)
MARLO_POLY_BUILDER(REQTATraverse)           // 30069 (bulk)
MARLO_POLY_BUILDER(REQTACreateFolder)       // 30081 (bulk)

// [{"cmd":"new_initSdcard"}]$ (30082): takes no arguments.
class REQTAInitSdcard
{
public:
    STUSKTREQ build();
};

// Call logs and apps.
MARLO_PLAIN_BUILDER(REQTACallLogsDelete)    // 30039
MARLO_PLAIN_BUILDER(REQTACall)              // 30052
MARLO_POLY_BUILDER(REQTAAppQuery)           // 30042 (bulk)
MARLO_POLY_BUILDER(REQTAAppQueryIcons)      // 30078 (bulk)
MARLO_POLY_BUILDER(REQTAAppInfoQueryByPackageName)  // 30041 (bulk)
MARLO_POLY_BUILDER(REQTAAppQueryByPackageName)      // 30077 (bulk)

// The phone's messages, conversations and call log, asked for as a whole.
MARLO_PLAIN_BUILDER(REQTASmsQueryThreads)   // 30027 {"cmd":"sms_query_threads"}$
MARLO_PLAIN_BUILDER(REQTASmsQuery)          // 30028 {"cmd":"sms_query"}$
MARLO_PLAIN_BUILDER(REQTACallLogsQuery)     // 30038 {"cmd":"calllogs_query"}$

#undef MARLO_POLY_BUILDER
#undef MARLO_PLAIN_BUILDER
