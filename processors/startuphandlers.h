// The bulk-channel processors of the start-up pages: the phone's device state, its apps and their
// icons, its songs and its pictures. A receive worker creates the one of an item's code with
// createStartupPageHandler and calls handle() with the error flag false.
#pragma once

#include "agent/request/chandlerecvdata.h"

// The processor of a bulk reply code of these pages (owned by the caller), or null for another code.
CHandleRecvData *createStartupPageHandler(int code);
// Start-up: the bulk channel's reset drops the collected icon items.
void installStartupPageHandlers();

#define MARLO_BULK_HANDLER(Name)                                                                                      \
    class Name : public CHandleRecvData                                                                               \
    {                                                                                                                 \
    public:                                                                                                           \
        Name() = default;                                                                                             \
        ~Name() override;                                                                                             \
        void handle(bool error, STUSKTRES reply) override;                                                            \
    };

// Device state (the answer is the stored reply text, which the screens read as JSON).
MARLO_BULK_HANDLER(ProcessAndroidWhetherRoot)        // 30058: also phoneRooted
MARLO_BULK_HANDLER(ProcessAndroidSimGemini)          // 30051: simGeminiText
MARLO_BULK_HANDLER(ProcessAndroidQuerySmsNumbers)    // 30061
MARLO_BULK_HANDLER(ProcessAndroidQueryCallTimes)     // 30040
MARLO_BULK_HANDLER(ProcessAndroidNetworkFlows)       // 30057
MARLO_BULK_HANDLER(ProcessAndroidBatteryQuery)       // 30053
MARLO_BULK_HANDLER(ProcessAndroidGetMemoryInfo)      // 30045: SD-card facts, the three media folders
MARLO_BULK_HANDLER(ProcessAndroidGetCommonInfo)      // 30044: phone facts, model to the home page
MARLO_BULK_HANDLER(ProcessAndrioFtpInfo)             // 30050: FTP port forwards, ftpReady
MARLO_BULK_HANDLER(ProcessAndroidCreateFolder)       // 30081: nothing to do
MARLO_BULK_HANDLER(ProcessAndroidQueryByPackageName) // 30041: one app's details, update check
// Apps.
MARLO_BULK_HANDLER(ProcessAndroidAppQuery)              // 30042: the app list, then the icons
MARLO_BULK_HANDLER(ProcessAndroidAppQueryIcons)         // 30078: one icon item per record
MARLO_BULK_HANDLER(ProcessAndroidAppQueryByPackageName) // 30077: the icon of one package
// Media.
MARLO_BULK_HANDLER(ProcessAndroidAudioData) // 30062: the songs
MARLO_BULK_HANDLER(ProcessAndroidTraverse)  // 30069: the pictures, newest first

#undef MARLO_BULK_HANDLER

// The icon load between an app list and its last icon item: how many icon items are still
// expected and the items collected so far. ProcessAndroidAppQuery sets the count; each item counts
// it down; the item that brings it to 0, or the stream's closing record, finishes the load.
int pendingAppIconCount();
void setPendingAppIconCount(int count);
int appIconChunkCount();
// The bulk channel's reset: the collected icon items are dropped (the expected count stays; the
// phone session sets it to 0 on a phone change).
void clearAppIconChunks();

// The FTP port forwards run off the receive worker; tests wait for them here.
void waitForFtpForwards();

// The picture list sent to the screens in batches: camera pictures first, with their label, then
// the others that have a folder, then 60031. newestFirst selects the bulk channel's form (sorted by
// date, camera = a folder naming DCIM or CAMERA in any case) over the request's ("/sdcard/DCIM/").
void sendPictureBatches(bool newestFirst);
