/*
 * Turns the phone's SMS answers into database rows, progress texts and a JSON message list. A send
 * answer is split into parallel lists, joined with the request's values and saved as rows. Import
 * and backup replies are handed to the shared reading functions, with the backup total owned by
 * the caller. The message list is built from two in-memory maps: the number leads to a
 * conversation, the conversation to its messages, which are then sorted and written out.
 */
#include "agent/reply/smsreplies.h"

#include "agent/reply/replydatabase.h"
#include "agent/reply/smsreplyreading.h"
#include "core/filehelpers.h"
#include "core/jsontext.h"

#include <algorithm>

namespace {

// Two numbers are the same when they agree after removing blanks and "-" and then a leading
// "86", or else a leading "+86".
QString numberKey(QString number)
{
    // Separators go first so that the prefix test sees bare digits: "+86 555-0100" becomes
    // "+865550100" and then "5550100", the same key as "86 555 0100". One prefix at most is cut,
    // and "86" alone gives an empty key.
    number.remove(QLatin1Char(' '));
    number.remove(QLatin1Char('-'));
    if (number.startsWith(QLatin1String("86")))
        number.remove(0, 2);
    else if (number.startsWith(QLatin1String("+86")))
        number.remove(0, 3);
    return number;
}

} // namespace

RESTASmsSend::RESTASmsSend(QObject *parent) : QObject(parent) {}

QList<STUTASMSROW> RESTASmsSend::sentRows(const QStringList &values, const QString &reply)
{
    QList<STUTASMSROW> rows;
    const SmsSendReplyKeys keys = readSmsSendReply(reply);
    if (!keys.isComplete())
        return rows;
    // Text, numbers and SIM slot are needed; a shorter request is refused rather than guessed at.
    if (values.size() < 3)
        return rows;

    const QStringList numbers = splitList(values.at(1));
    const QStringList ids = splitList(keys.ids);
    const QStringList threadIds = splitList(keys.threadIds);
    const QStringList sendTimes = splitList(keys.sendTimes);
    const QStringList recipientIds = splitList(keys.recipientIds);
    const int n = numbers.size();
    // Entries belong together by position: the second id goes with the second number and the
    // second thread. If any list is longer or shorter, the pairing is unknown, so no row is made
    // at all.
    if (ids.size() != n || threadIds.size() != n || sendTimes.size() != n || recipientIds.size() != n)
        return rows;

    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        STUTASMSROW row;
        row.id = ids.at(i);
        row.thread_id = threadIds.at(i);
        row.address = numbers.at(i);
        row.date = sendTimes.at(i);
        row.read = QStringLiteral("1");
        row.status = QStringLiteral("-1");
        row.type = QStringLiteral("2"); // the sent box
        // Every recipient gets a row with the same text and SIM slot; only the ids, number, time
        // and recipient id differ.
        row.body = values.at(0);
        row.sim = values.at(2);
        row.recipient_ids = recipientIds.at(i);
        rows.append(row);
    }
    return rows;
}

void RESTASmsSend::parse(const QStringList &values, const QString &reply)
{
    const QList<STUTASMSROW> rows = sentRows(values, reply);
    // A refused or incomplete answer ends here, before the database is asked for.
    if (rows.isEmpty())
        return;
    const ReplyDatabase database = replyDatabase();
    database.callSaveSms(database.databasePath(), rows);
}

RESTASmsImport::RESTASmsImport(QObject *parent) : QObject(parent) {}

QString RESTASmsImport::parse(const QString &reply)
{
    return readSmsImportProgress(reply);
}

RESTASmsBackup::RESTASmsBackup(QObject *parent) : QObject(parent) {}

// The parser keeps no total itself; it works on the caller's variable, which
// SmsBackupTotals::progress stores between messages.
QString RESTASmsBackup::parse(const QString &reply, int &backupTotal)
{
    return readSmsBackupProgress(reply, backupTotal);
}

RESTASmsQueryContact::RESTASmsQueryContact(QObject *parent) : QObject(parent) {}

QString RESTASmsQueryContact::parse(const QStringList &values, const QMap<QString, STUSMSQUERY> *smsById,
                                    const QMap<QString, STUTACONVERSATION> *threadsById)
{
    if (values.size() < 2 || !smsById || !threadsById)
        return QString();
    const QString wanted = numberKey(values.at(1));
    // An empty key would equal that of any conversation whose number also reduces to nothing, so
    // it is turned away.
    if (wanted.isEmpty())
        return QString();

    QString threadId;
    for (const STUTACONVERSATION &conversation : *threadsById) {
        // The size test excludes group conversations and also protects first(), which needs a
        // non-empty list. When several conversations match, the first in map order is taken.
        if (conversation.numbers.size() == 1 && numberKey(conversation.numbers.first()) == wanted) {
            threadId = conversation.threadId;
            break;
        }
    }
    // Covers no match as well as a match without a thread id, which would otherwise collect every
    // message whose thread id is empty.
    if (threadId.isEmpty())
        return QString();

    QList<STUSMSQUERY> messages;
    for (const STUSMSQUERY &message : *smsById) {
        if (message.threadId == threadId)
            messages.append(message);
    }
    if (messages.isEmpty())
        return QString();
    // Dates are compared as numbers, since as text "999" would rank above "1000". A date that is
    // no number counts as 0 and sinks behind positive dates; equal dates keep their map order.
    std::stable_sort(messages.begin(), messages.end(), [](const STUSMSQUERY &a, const STUSMSQUERY &b) {
        return a.date.toLongLong() > b.date.toLongLong();
    });

    // At least one message exists here, so the result is never "[]"; callers see an empty string
    // instead when there is nothing to show. Each value goes through jsonQuoted, so numeric fields
    // such as date and type are written as JSON strings too.
    QString json = QStringLiteral("[");
    for (int i = 0; i < messages.size(); ++i) {
        const STUSMSQUERY &m = messages.at(i);
        if (i > 0)
            json += QLatin1Char(',');
        json += QLatin1String("{\"sim\":") + jsonQuoted(m.sim) + QLatin1String(",\"id\":") + jsonQuoted(m.id)
            + QLatin1String(",\"address\":") + jsonQuoted(m.address) + QLatin1String(",\"date\":")
            + jsonQuoted(m.date) + QLatin1String(",\"read\":") + jsonQuoted(m.read)
            + QLatin1String(",\"status\":") + jsonQuoted(m.status) + QLatin1String(",\"type\":")
            + jsonQuoted(m.type) + QLatin1String(",\"body\":") + jsonQuoted(m.body)
            + QLatin1String(",\"thread_id\":") + jsonQuoted(m.threadId) + QLatin1String(",\"contact_id\":")
            + jsonQuoted(m.contactId) + QLatin1String(",\"name\":") + jsonQuoted(m.contactName)
            + QLatin1String(",\"pinyin\":") + jsonQuoted(m.pinyin) + QLatin1String(",\"photo\":")
            + jsonQuoted(m.photoFile) + QLatin1Char('}');
    }
    json += QLatin1Char(']');
    return json;
}
