/*
 * Applies the phone's answers about calls and messages to the local data and tells the screens.
 * Query replies go to a parser and the counts are sent on afterwards, while progress replies only
 * have their text passed on. A deletion runs in a fixed order: the local database first, the
 * shared lists allCallLogs, allSms and allThreads only when that returned 0, then the change
 * notices, and last the answer with the ids. The list edits are plain functions on the lists they
 * are given, so they can run inside the edit() callbacks and touch no globals themselves.
 */
#include "processors/messageprocessors.h"

#include "agent/reply/mirrorhelper.h"
#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "agent/reply/smsreplyreading.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "store/calllogdb.h"
#include "store/messagedb.h"
#include "store/phonedatabase.h"

#include <QMap>

using namespace CommandCode;

namespace {

void respond(bool error, int code, const QStringList &data)
{
    UiNotifier::instance()->respond(error, code, data);
}

void notify(int code)
{
    UiNotifier::instance()->notify(false, code, QStringList());
}

// The message screens ask for their lists and counts again.
void notifyMessagesChanged()
{
    notify(MSG_MODEL_DATA_CHANGED);
    // The query processors send these count codes with the number in the data; here the data is
    // empty, so only the fact of a change is told.
    notify(SET_SMS_THREAD_TOTAL_COUNT);
    notify(SET_UNREAD_SMS_TOTAL_COUNT);
    notify(SET_DRAFT_SMS_TOTAL_COUNT);
}

// An error reply passes its text on; otherwise the progress the wrapper reads.
template <class Progress>
void passProgress(bool error, const STUSKTRES &reply, Progress progress)
{
    const QString text = QString::fromUtf8(reply.reply);
    // Only the chosen branch is evaluated, so the text of an error never reaches the progress
    // parser.
    respond(error, reply.code, QStringList() << (error ? text : progress(text)));
}

} // namespace

void removeCallLogs(QList<STUTACALLLOG> &calls, const QStringList &ids)
{
    for (const QString &id : ids) {
        for (int i = 0; i < calls.size(); ++i) {
            // Leaving the loop after one removal keeps i from running on over a list that has
            // shifted. An id given twice takes a second call with that id, if there is one.
            if (calls.at(i).id == id) {
                calls.removeAt(i);
                break;
            }
        }
    }
}

void removeMessages(SmsList &messages, QList<STUTATHREAD> &threads, const QStringList &ids)
{
    QMap<QString, int> removedPerThread;
    for (const QString &id : ids) {
        const int i = messages.indexOfId(id);
        // A negative index means the id is not in the list; it is then not counted against a
        // conversation.
        if (i >= 0) {
            // Must come before the removal: afterwards index i belongs to another message, and the
            // wrong conversation would be charged.
            removedPerThread[messages.threadId(i)] += 1;
            messages.removeAt(i);
        }
    }
    for (auto removed = removedPerThread.constBegin(); removed != removedPerThread.constEnd(); ++removed) {
        int t = 0;
        while (t < threads.size() && threads.at(t).threadId != removed.key())
            ++t;
        if (t == threads.size())
            continue;
        STUTATHREAD &thread = threads[t];
        // The count is text and is compared as text. With count "2" and two messages removed the
        // conversation goes; with "5" and two removed it stays and ends at "3".
        if (thread.count == QString::number(removed.value())) {
            threads.removeAt(t);
            continue;
        }
        // Runs after all the removals, so a deleted message cannot supply the new date and body.
        // List order decides which remaining message does.
        for (int i = 0; i < messages.size(); ++i) {
            if (messages.threadId(i) == removed.key()) {
                thread.date = messages.date(i);
                thread.body = messages.body(i);
                thread.count = QString::number(thread.count.toInt() - removed.value());
                break;
            }
        }
    }
}

void removeConversations(SmsList &messages, QList<STUTATHREAD> &threads, const QStringList &threadIds)
{
    for (const QString &threadId : threadIds) {
        for (int t = 0; t < threads.size(); ++t) {
            if (threads.at(t).threadId == threadId) {
                threads.removeAt(t);
                break;
            }
        }
        // Stands outside the search above, so the messages go even when the conversation itself
        // was not in the list.
        messages.removeWhere([&threadId](const SmsList &list, int i) { return list.threadId(i) == threadId; });
    }
}

// --- call logs -----------------------------------------------------------------------------------

ProcessAndroidCallLogsQuery::~ProcessAndroidCallLogsQuery() = default;

void ProcessAndroidCallLogsQuery::process()
{
    // A phone without calls answers {"total":0}: what was known stays.
    if (reply.reply.contains("{\"total\":0}"))
        return;
    parseCallLogsQueryReply(QString::fromUtf8(reply.reply));
}

ProcessAndroidCallLogsImport::~ProcessAndroidCallLogsImport() = default;

void ProcessAndroidCallLogsImport::process()
{
    passProgress(error, reply, [](const QString &text) { return parseCallLogsImportReply(text); });
}

ProcessAndroidCallLogsBackup::~ProcessAndroidCallLogsBackup() = default;

void ProcessAndroidCallLogsBackup::process()
{
    passProgress(error, reply, [](const QString &text) { return parseCallLogsBackupReply(text); });
}

ProcessAndroidCallLogsDelete::~ProcessAndroidCallLogsDelete() = default;

void ProcessAndroidCallLogsDelete::process()
{
    const QStringList ids = reply.args;
    bool failed = error;
    // Without ids neither the database nor the list is touched, and the answer is still a success.
    if (!error && !ids.isEmpty()) {
        if (g_deleteCalls(phoneDatabasePath(), ids) == 0) {
            allCallLogs.edit([&](QList<STUTACALLLOG> &calls) { removeCallLogs(calls, ids); });
            // Sent after the edit, so a screen that reads the list at once finds the calls gone.
            notify(CALLS_GROUPS_DATA_CHANGED);
            notify(CONTACT_MODEL_DATA_CHANGED);
        } else {
            // The phone deleted them, the mirror still has them: the screens must keep them.
            failed = true;
        }
    }
    respond(failed, TRADE_PHONE_ANDROID_CALLLOGS_DELETE, ids);
}

// --- messages ------------------------------------------------------------------------------------

ProcessAndroidSmsSend::~ProcessAndroidSmsSend() = default;

void ProcessAndroidSmsSend::process()
{
    // The send screens find their answers by the tag they put last in the request.
    QStringList answer{reply.args.isEmpty() ? QString() : reply.args.last()};
    // On an error the answer holds the tag alone, as it does after the final reply; a progress
    // reply adds its text as a second entry.
    if (!error) {
        const QString text = QString::fromUtf8(reply.reply);
        if (isSmsSendProgress(text)) {
            answer << text;
        } else {
            parseSmsSendReply(reply.args, text);
            // The lists are read back only after the reply was stored; reading them earlier would
            // miss the sent messages.
            MirrorHelper mirror;
            mirror.reloadSmsFromDb();
            mirror.reloadThreadsFromDb();
        }
    }
    respond(error, TRADE_PHONE_ANDROID_SMS_SEND, answer);
}

ProcessAndroidSmsQueryThreads::~ProcessAndroidSmsQueryThreads() = default;

void ProcessAndroidSmsQueryThreads::process()
{
    // The parse comes first so that the count loaded below is the new one, and the signal goes out
    // after the answer with that count.
    parseSmsQueryThreadsReply(QString::fromUtf8(reply.reply));
    respond(false, SET_SMS_THREAD_TOTAL_COUNT, QStringList() << QString::number(threadCount.load()));
    emit signalSetMsgModel();
}

ProcessAndroidSmsQuery::~ProcessAndroidSmsQuery() = default;

void ProcessAndroidSmsQuery::process()
{
    parseSmsQueryReply(QString::fromUtf8(reply.reply));
    respond(false, SET_UNREAD_SMS_TOTAL_COUNT, QStringList() << QString::number(unreadSmsCount.load()));
    respond(false, SET_DRAFT_SMS_TOTAL_COUNT, QStringList() << QString::number(draftSmsCount.load()));
}

ProcessAndroidSmsImport::~ProcessAndroidSmsImport() = default;

void ProcessAndroidSmsImport::process()
{
    passProgress(error, reply, [](const QString &text) { return parseSmsImportReply(text); });
}

ProcessAndroidSmsBackup::~ProcessAndroidSmsBackup() = default;

void ProcessAndroidSmsBackup::process()
{
    const qint64 backup = reply.sequence;
    passProgress(error, reply, [backup](const QString &text) { return parseSmsBackupReply(backup, text); });
}

ProcessAndroidSmsDelete::~ProcessAndroidSmsDelete() = default;

void ProcessAndroidSmsDelete::process()
{
    const QStringList ids = reply.args;
    bool failed = error;
    if (!error && !ids.isEmpty()) {
        if (g_deleteSms(phoneDatabasePath(), ids) == 0) {
            // Both lists change in one step, so no reader sees a message gone and its
            // conversation not yet updated.
            allSms.edit([&](SmsList &messages) {
                // Keep this nesting, allSms outside and allThreads inside, the same in both
                // message deletions: two edits that each held one list and waited for the other
                // would never end.
                allThreads.edit([&](QList<STUTATHREAD> &threads) { removeMessages(messages, threads, ids); });
            });
            notifyMessagesChanged();
        } else {
            // The database still holds the messages, so the lists keep them too and the screens
            // are told of a failure.
            failed = true;
        }
    }
    respond(failed, TRADE_PHONE_ANDROID_SMS_DELETE, ids);
}

ProcessAndroidSmsDelConversation::~ProcessAndroidSmsDelConversation() = default;

void ProcessAndroidSmsDelConversation::process()
{
    const QStringList threadIds = reply.args;
    bool failed = error;
    if (!error && !threadIds.isEmpty()) {
        if (g_deleteThreads(phoneDatabasePath(), threadIds) == 0) {
            allSms.edit([&](SmsList &messages) {
                allThreads.edit([&](QList<STUTATHREAD> &threads) { removeConversations(messages, threads, threadIds); });
            });
            notifyMessagesChanged();
        } else {
            failed = true;
        }
    }
    respond(failed, TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, threadIds);
}
