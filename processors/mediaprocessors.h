// The thread processors of the replies about the phone's screen, media folders, pictures, videos,
// wallpaper, ringtone, deleted media files and calls. The factory creates one per reply.
#pragma once

#include "processors/abstractdatamanager.h"

#define MARLO_THREAD_PROCESSOR(Name)                                                                                  \
    class Name : public AbstractDataManager                                                                           \
    {                                                                                                                 \
    public:                                                                                                           \
        Name(bool error, STUSKTRES reply) : AbstractDataManager(error, std::move(reply)) {}                           \
        ~Name() override;                                                                                             \
                                                                                                                      \
    protected:                                                                                                        \
        void process() override;                                                                                      \
    };

MARLO_THREAD_PROCESSOR(ProcessAndroidScreenState)     // 30055: the screen state reply, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidScreenOn)        // 30054: the screen-on reply, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidMediaPaths)      // 30046: the folders of a media backup
MARLO_THREAD_PROCESSOR(ProcessAndroidInitSdCard)      // 30082: nothing to do
MARLO_THREAD_PROCESSOR(ProcessAndroidImageData)       // 30064: pictures, sent in batches
MARLO_THREAD_PROCESSOR(ProcessAndroidVedioData)       // 30063: videos
MARLO_THREAD_PROCESSOR(ProcessAndroidSetWallPaper)    // 30066: the reply text, passed on
MARLO_THREAD_PROCESSOR(ProcessAndrioSetRingTone)      // 30067: the reply text, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidDeleteMusicFile) // 30086: songs removed from the list
MARLO_THREAD_PROCESSOR(ProcessAndroidDeletePicFile)   // 30087: the deleted paths, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidCall)            // 30052: answered

#undef MARLO_THREAD_PROCESSOR
