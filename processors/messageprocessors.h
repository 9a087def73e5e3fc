// The thread processors of the call-log and message replies: the phone's call log, messages and
// conversations, the progress of backups, restores and sends, and the deletions, which the local
// database and the in-memory lists follow. The factory creates one per reply.
#pragma once

#include "processors/abstractdatamanager.h"
#include "store/replyrecords.h"
#include "store/smslist.h"

#include <QList>
#include <QStringList>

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

MARLO_THREAD_PROCESSOR(ProcessAndroidCallLogsQuery)       // 30038: callLogsById refilled
MARLO_THREAD_PROCESSOR(ProcessAndroidCallLogsImport)      // 30079: restore progress, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidCallLogsBackup)      // 30037: backup progress, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidCallLogsDelete)      // 30039: calls leave the mirror and allCallLogs
MARLO_THREAD_PROCESSOR(ProcessAndroidSmsSend)             // 30029: progress, or the sent messages stored
MARLO_THREAD_PROCESSOR(ProcessAndroidSmsQueryThreads)     // 30027: threadsById refilled
MARLO_THREAD_PROCESSOR(ProcessAndroidSmsQuery)            // 30028: smsById refilled
MARLO_THREAD_PROCESSOR(ProcessAndroidSmsImport)           // 30023: restore progress, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidSmsBackup)           // 30022: backup progress, passed on
MARLO_THREAD_PROCESSOR(ProcessAndroidSmsDelete)           // 30025: messages leave the mirror and the lists
MARLO_THREAD_PROCESSOR(ProcessAndroidSmsDelConversation)  // 30021: conversations leave them

#undef MARLO_THREAD_PROCESSOR

// The list edits of the deletions, in place.
// Per id (in order) the first call with that id goes.
void removeCallLogs(QList<STUTACALLLOG> &calls, const QStringList &ids);
// Per id the first message with that id goes; each conversation that lost n messages goes when its
// count was n, else takes the date and body of its first remaining message and its count less n
// (unchanged when none of its messages is left in the list).
void removeMessages(SmsList &messages, QList<STUTATHREAD> &threads, const QStringList &ids);
// Per thread id the first conversation with that id goes, and every message of it.
void removeConversations(SmsList &messages, QList<STUTATHREAD> &threads, const QStringList &threadIds);
