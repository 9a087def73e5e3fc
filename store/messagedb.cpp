/*
 * Reads and changes the message mirror: sms, its threads and the recipients' addresses. The
 * readers share readCount and readMessages, which open the database, prepare, let the caller bind
 * and then walk the rows. The writers prepare all their statements first, work through the rows
 * inside one immediate transaction and commit at the end, so an early return skips the commit for
 * the whole batch. They also keep message_count in step with the messages stored or deleted.
 */
#include "store/messagedb.h"

#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

namespace {

// Runs a count statement whose parameters bind() sets; the last row's value goes to *count.
template <class Bind>
int readCount(const QString &path, const char *sql, int *count, Bind bind)
{
    // *count is written only when a row arrives, so the caller should set it beforehand; a failed
    // open, prepare or bind leaves it as it was.
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement query(db.handle(), sql);
    if (!query.isValid() || !bind(query))
        return -1;
    while (query.next())
        *count = query.columnInt(0);
    return 0;
}

// For statements without parameters: the bind step does nothing and reports success.
int readCount(const QString &path, const char *sql, int *count)
{
    return readCount(path, sql, count, [](DbStatement &) { return true; });
}

template <class Bind>
int readMessages(const QString &path, const char *sql, QList<STUSMSQUERY> *messages, Bind bind)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement query(db.handle(), sql);
    if (!query.isValid() || !bind(query))
        return -1;
    // Columns are taken by position, so every select passed in must list the same nine columns in
    // this order. Rows are appended; what the list already held stays.
    while (query.next()) {
        STUSMSQUERY message;
        message.id = query.columnText(0);
        message.threadId = query.columnText(1);
        message.address = query.columnText(2);
        message.date = query.columnText(3);
        message.read = query.columnText(4);
        message.status = query.columnText(5);
        message.type = query.columnText(6);
        message.body = query.columnText(7);
        message.sim = query.columnText(8);
        messages->append(message);
    }
    return 0;
}

} // namespace

// Makes a text match literally in a like pattern that declares backslash as its escape character:
// 50%_a becomes 50\%\_a. The backslash itself is escaped too, or it would swallow the character
// after it.
QString escapeLikePattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

int g_getSmsCount(const QString &path, int *count)
{
    return readCount(path, "select count(_id) from sms", count);
}

int g_getUnreadSmsCount(const QString &path, int *count)
{
    return readCount(path, "select count(_id) from sms where read = 0", count);
}

int g_getSmsCountByType(const QString &path, int type, int *count)
{
    return readCount(path, "select count(_id) from sms where type = ?", count,
                     [type](DbStatement &q) { return q.bindInt(1, type); });
}

int g_getSmsCountByDate(const QString &path, uint from, uint to, int *count)
{
    // The dates are milliseconds held as text: compared as numbers, the bounds made milliseconds,
    // the last second counted whole.
    return readCount(path, "select count(*) from sms where cast(date as integer) >= ? and cast(date as integer) <= ?",
                     count, [from, to](DbStatement &q) {
                         // Widening to 64 bits must come before the multiplication, since a
                         // present-day time in seconds times 1000 overflows 32 bits. With from and
                         // to both 100 the range is 100000 to 100999, one full second.
                         return q.bindInt64(1, qint64(from) * 1000) && q.bindInt64(2, qint64(to) * 1000 + 999);
                     });
}

int g_getSmsByThreadId(const QString &path, const QString &threadId, QList<STUSMSQUERY> *messages)
{
    // The id is bound as a number; a text that is none asks for thread 0.
    return readMessages(path,
                        "select _id,thread_id,address,date,read,status,type,body,sim from sms "
                        "where thread_id = ? order by date desc",
                        messages, [&threadId](DbStatement &q) { return q.bindIntText(1, threadId); });
}

int g_getSmsByAddress(const QString &path, const QString &address, QList<STUSMSQUERY> *messages)
{
    return readMessages(path,
                        "select _id,thread_id,address,date,read,status,type,body,sim from sms "
                        "where address like ? escape '\\' order by date desc",
                        messages, [&address](DbStatement &q) {
                            // The wildcard stands only in front, so the stored address must end
                            // with the given text: 5551234 finds +15551234. An empty address
                            // matches every stored one.
                            return q.bindText(1, QLatin1Char('%') + escapeLikePattern(address));
                        });
}

int g_saveSms(const QString &path, const QList<STUTASMSROW> &rows)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    // Taking the write lock at once keeps another writer from changing the counts between the
    // reads below and the updates based on them.
    if (!db.exec("begin immediate"))
        return -1;
    sqlite3 *h = db.handle();
    // These are prepared once and reused for every row, so each use below ends with a reset. Being
    // declared after db, they are finalized before it is destroyed.
    DbStatement storedThread(h, "select thread_id from sms where _id = ?");
    DbStatement dropMessage(h, "delete from sms where _id = ?");
    DbStatement insertMessage(h, "insert into sms(_id,thread_id,address,date,read,status,type,body,sim) "
                                 "values(?,?,?,?,?,?,?,?,?)");
    DbStatement threadCount(h, "select count(*) from threads where _id = ?");
    DbStatement insertThread(h, "insert into threads(_id,date,message_count,recipient_ids,snippet,read) "
                                "values(?,?,1,?,?,?)");
    DbStatement addressKnown(h, "select count(*) from canonical_addresses where _id = ?");
    DbStatement insertAddress(h, "insert into canonical_addresses(_id,address) values(?,?)");
    DbStatement updateThread(h, "update threads set date = ?, message_count = message_count + ?, snippet = ?, "
                                "read = ? where _id = ?");
    DbStatement leaveThread(h, "update threads set message_count = message_count - 1 where _id = ?");
    DbStatement dropEmptyThread(h, "delete from threads where _id = ? and message_count <= 0");
    // Checking all of them here means that no row is touched when one statement cannot be
    // prepared.
    for (const DbStatement *s : {&storedThread, &dropMessage, &insertMessage, &threadCount, &insertThread,
                                 &addressKnown, &insertAddress, &updateThread, &leaveThread, &dropEmptyThread}) {
        if (!s->isValid())
            return -1;
    }

    for (const STUTASMSROW &row : rows) {
        const int threadId = intFromText(row.thread_id);

        // A message stored before is replaced, not counted again; one that moved to another
        // conversation leaves its old one.
        bool storedHere = false;
        // This lookup has to come before the delete below, which removes the only record of the
        // message's old conversation.
        if (!storedThread.bindIntText(1, row.id))
            return -1;
        int previousThread = 0;
        bool stored = false;
        while (storedThread.next()) {
            stored = true;
            previousThread = storedThread.columnInt(0);
        }
        // next() returns false both at the end and on an error; done() tells them apart, so a
        // failed read is not taken for a new message.
        if (!storedThread.done())
            return -1;
        storedThread.reset();
        if (stored) {
            storedHere = previousThread == threadId;
            if (!storedHere) {
                // If message 7 moves from thread 3 to thread 4 and was alone there, thread 3 drops
                // to 0 and is deleted; with two messages it stays with 1. Thread 4 gains its
                // message further down.
                if (!leaveThread.bindInt(1, previousThread) || !leaveThread.run())
                    return -1;
                leaveThread.reset();
                if (!dropEmptyThread.bindInt(1, previousThread) || !dropEmptyThread.run())
                    return -1;
                dropEmptyThread.reset();
            }
        }

        // Deleting first lets the insert reuse the same _id. For a new message this removes
        // nothing and still succeeds.
        if (!dropMessage.bindIntText(1, row.id) || !dropMessage.run())
            return -1;
        dropMessage.reset();
        // The chain stops at the first bind that fails, so the insert never runs with part of its
        // values. Address, date and body go in as text, the rest as numbers.
        const bool inserted = insertMessage.bindIntText(1, row.id) && insertMessage.bindInt(2, threadId)
                              && insertMessage.bindText(3, row.address) && insertMessage.bindText(4, row.date)
                              && insertMessage.bindIntText(5, row.read) && insertMessage.bindIntText(6, row.status)
                              && insertMessage.bindIntText(7, row.type) && insertMessage.bindText(8, row.body)
                              && insertMessage.bindIntText(9, row.sim) && insertMessage.run();
        if (!inserted)
            return -1;
        insertMessage.reset();

        int threads = 0;
        if (!threadCount.bindInt(1, threadId))
            return -1;
        while (threadCount.next())
            threads = threadCount.columnInt(0);
        if (!threadCount.done())
            return -1;
        threadCount.reset();

        // A new conversation starts with a count of 1, fixed in the SQL. The next row of the same
        // batch already sees it: two new messages for a new thread create it with 1 and then raise
        // it to 2.
        if (threads < 1) {
            const bool created = insertThread.bindInt(1, threadId) && insertThread.bindText(2, row.date)
                                 && insertThread.bindText(3, row.recipient_ids) && insertThread.bindText(4, row.body)
                                 && insertThread.bindIntText(5, row.read) && insertThread.run();
            if (!created)
                return -1;
            insertThread.reset();
            // The sender's address goes only to recipients that have none: in a group conversation
            // the other recipients keep their own numbers.
            for (const QString &recipient : row.recipient_ids.split(QLatin1Char(' '))) {
                // With recipients "3 8" and only 3 known, 3 keeps its address and 8 is stored with
                // this message's address.
                int known = 0;
                if (!addressKnown.bindIntText(1, recipient))
                    return -1;
                while (addressKnown.next())
                    known = addressKnown.columnInt(0);
                if (!addressKnown.done())
                    return -1;
                addressKnown.reset();
                if (known > 0)
                    continue;
                if (!insertAddress.bindIntText(1, recipient) || !insertAddress.bindText(2, row.address)
                    || !insertAddress.run())
                    return -1;
                insertAddress.reset();
            }
        } else {
            // A message that was already in this thread adds 0, otherwise 1. Date, snippet and
            // read flag are taken from the row at hand, so the last row of a thread in the list
            // decides them, whatever its date.
            const bool updated = updateThread.bindText(1, row.date) && updateThread.bindInt(2, storedHere ? 0 : 1)
                                 && updateThread.bindText(3, row.body) && updateThread.bindIntText(4, row.read)
                                 && updateThread.bindInt(5, threadId) && updateThread.run();
            if (!updated)
                return -1;
            updateThread.reset();
        }
    }
    return db.exec("commit") ? 0 : -1;
}

int g_deleteSms(const QString &path, const QStringList &ids)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    if (!db.exec("begin immediate"))
        return -1;
    sqlite3 *h = db.handle();
    // The join finds the thread through the message, so it must run before that message is
    // deleted.
    DbStatement owner(h, "select t._id,t.message_count from sms s,threads t where t._id = s.thread_id and s._id = ?");
    DbStatement dropMessage(h, "delete from sms where _id = ?");
    DbStatement dropThread(h, "delete from threads where _id = ?");
    DbStatement setCount(h, "update threads set message_count = ? where _id = ?");
    if (!owner.isValid() || !dropMessage.isValid() || !dropThread.isValid() || !setCount.isValid())
        return -1;
    for (const QString &id : ids) {
        int threadId = 0;
        int count = 0;
        if (!owner.bindIntText(1, id))
            return -1;
        while (owner.next()) {
            threadId = owner.columnInt(0);
            count = owner.columnInt(1);
        }
        if (!owner.done())
            return -1;
        owner.reset();
        if (!dropMessage.bindIntText(1, id) || !dropMessage.run())
            return -1;
        dropMessage.reset();
        // Deleting both messages of a thread in one call writes 1 on the first pass; the second
        // pass reads that 1 and removes the thread. A thread that stays keeps its date and
        // snippet.
        if (count == 1) {
            if (!dropThread.bindInt(1, threadId) || !dropThread.run())
                return -1;
            dropThread.reset();
        } else {
            if (!setCount.bindInt(1, count - 1) || !setCount.bindInt(2, threadId) || !setCount.run())
                return -1;
            setCount.reset();
        }
    }
    return db.exec("commit") ? 0 : -1;
}

// Removes conversations together with their messages in one transaction, so neither is left
// without the other. An id that matches nothing is no error. The recipients' addresses stay
// stored.
int g_deleteThreads(const QString &path, const QStringList &ids)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    if (!db.exec("begin immediate"))
        return -1;
    DbStatement dropThread(db.handle(), "delete from threads where _id = ?");
    DbStatement dropMessages(db.handle(), "delete from sms where thread_id = ?");
    if (!dropThread.isValid() || !dropMessages.isValid())
        return -1;
    for (const QString &id : ids) {
        if (!dropThread.bindIntText(1, id) || !dropThread.run() || !dropMessages.bindIntText(1, id)
            || !dropMessages.run())
            return -1;
        dropThread.reset();
        dropMessages.reset();
    }
    return db.exec("commit") ? 0 : -1;
}
