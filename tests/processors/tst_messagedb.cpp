// Message and conversation functions on a small seeded database: counters, listing by conversation
// and by number, and the conversation counts across saves and deletes.
#include "mirrortestdb.h"

#include "agent/reply/replydatabase.h"
#include "processors/storedatabasehooks.h"
#include "store/messagedb.h"

#include <QtTest>

using testsupport::MirrorTestDb;

namespace {

// Gives an unread message (read "0") of type "1". The recipients are ids separated by spaces, so
// "3 4" names two partners, while address is a single number.
STUTASMSROW message(const QString &id, const QString &thread, const QString &date, const QString &body,
                    const QString &recipients = "3", const QString &address = "+8613800138000")
{
    STUTASMSROW row;
    row.id = id;
    row.thread_id = thread;
    row.address = address;
    row.date = date;
    row.read = "0";
    row.status = "-1";
    row.type = "1";
    row.body = body;
    row.sim = "1";
    row.recipient_ids = recipients;
    return row;
}

// Keeps the order of the list, so a comparison with it checks the sorting as well as the
// selection.
QStringList ids(const QList<STUSMSQUERY> &messages)
{
    QStringList out;
    for (const STUSMSQUERY &m : messages)
        out << m.id;
    return out;
}

// thread id, date, count, snippet, read
QList<QStringList> threads(const MirrorTestDb &db)
{
    // The expected rows in the tests rely on this column order, and the sort by _id keeps the
    // comparison independent of the order of saving.
    return db.rows("select _id,date,message_count,snippet,read from threads order by _id");
}

} // namespace

class MessageDbTest : public QObject
{
    Q_OBJECT

private slots:
    void counters();
    void countByDateComparesNumbers_data();
    void countByDateComparesNumbers();
    void byThreadId();
    void byAddress_data();
    void byAddress();
    void saveNewConversation();
    void saveKeepsOtherRecipientsAddresses();
    void saveAgainCountsOnce();
    void saveMovedMessage();
    void saveFailureStoresNothing();
    void deleteSms();
    void deleteThreads();
    void unopenable();
    void replySideSavesThroughTheStore();
};

void MessageDbTest::counters()
{
    MirrorTestDb db;
    // Rows 1 and 3 are unread, which gives 2, and only row 3 has type 3, which gives 1.
    QVERIFY(db.exec("insert into sms(_id,thread_id,read,type,date) values(1,1,0,1,'1'),(2,1,1,1,'2'),(3,2,0,3,'3'),(4,2,1,2,'4')"));
    // No count can be -7, so a function that returned 0 without writing its result would be
    // noticed.
    int count = -7;
    QCOMPARE(g_getSmsCount(db.path(), &count), 0);
    QCOMPARE(count, 4);
    QCOMPARE(g_getUnreadSmsCount(db.path(), &count), 0);
    QCOMPARE(count, 2);
    QCOMPARE(g_getSmsCountByType(db.path(), 3, &count), 0);
    QCOMPARE(count, 1);
    // A type without messages is a success with count 0, and the 1 left by the call before must be
    // overwritten.
    QCOMPARE(g_getSmsCountByType(db.path(), 5, &count), 0);
    QCOMPARE(count, 0);
    QVERIFY(testsupport::gateIdle());
}

void MessageDbTest::countByDateComparesNumbers_data()
{
    // The bounds are seconds while the stored dates are milliseconds, and the upper bound covers
    // its whole second: 1700000000 to 1700000000 takes in 1700000000000 and 1700000000999, but not
    // 1700000001000.
    QTest::addColumn<uint>("from");
    QTest::addColumn<uint>("to");
    QTest::addColumn<int>("count");
    // Stored: 999999999000 (2001), 1700000000000, 1700000000999, 1700000001000 (milliseconds).
    QTest::newRow("second bounds, inclusive") << 1700000000u << 1700000000u << 2;
    // The lower bound becomes 1000000000000 ms, just above 999999999000, so the message of 2001
    // drops out and three remain.
    QTest::newRow("a shorter number is not later as text") << 1000000000u << 1800000000u << 3;
    // Compared as text, "999999999000" would come after anything starting with 4 and be lost. The
    // bound also exceeds a signed 32-bit number, and its value in milliseconds exceeds any 32-bit
    // one.
    QTest::newRow("everything") << 0u << 4000000000u << 4;
    // A reversed range is an empty result, not an error.
    QTest::newRow("from after to") << 1700000001u << 1700000000u << 0;
}

void MessageDbTest::countByDateComparesNumbers()
{
    QFETCH(uint, from);
    QFETCH(uint, to);
    QFETCH(int, count);
    MirrorTestDb db;
    QVERIFY(db.exec("insert into sms(_id,date) values(1,'999999999000'),(2,'1700000000000'),(3,'1700000000999'),"
                    "(4,'1700000001000')"));
    int found = -1;
    QCOMPARE(g_getSmsCountByDate(db.path(), from, to, &found), 0);
    QCOMPARE(found, count);
}

void MessageDbTest::byThreadId()
{
    MirrorTestDb db;
    QVERIFY(g_saveSms(db.path(), {message("1", "7", "1700000000000", "first"), message("2", "7", "1700000002000", "second"),
                                  message("3", "8", "1700000001000", "other")}) == 0);
    QList<STUSMSQUERY> list;
    QCOMPARE(g_getSmsByThreadId(db.path(), "7", &list), 0);
    // Newest first: message 2 is two seconds later than message 1, although it was saved after it.
    QCOMPARE(ids(list), (QStringList{"2", "1"}));
    // This refers into the list itself, so its fields are read before the next call is given the
    // same list to append to.
    const STUSMSQUERY &newest = list.first();
    QCOMPARE(newest.threadId, QString("7"));
    QCOMPARE(newest.address, QString("+8613800138000"));
    QCOMPARE(newest.body, QString("second"));
    QCOMPARE(newest.sim, QString("1"));
    QCOMPARE(newest.read, QString("0"));
    QVERIFY(newest.contactId.isEmpty());
    // Appended, never cleared; a thread id that is no number names thread 0.
    QCOMPARE(g_getSmsByThreadId(db.path(), "seven", &list), 0);
    // "seven" is looked up as thread 0, which has no messages here, so the two rows already in the
    // list are all it holds.
    QCOMPARE(list.size(), 2);
}

void MessageDbTest::byAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("found");
    // The number matches at the end of the stored address: +8613800138000 and 13800138000 both end
    // in it, 138001380001 does not. The later message, 3, comes first.
    QTest::newRow("with and without country prefix") << "13800138000" << QStringList{"3", "1"};
    // These digits begin three of the stored numbers or follow their prefix, but none of the
    // numbers ends in them.
    QTest::newRow("further digits after it do not match") << "1380013800" << QStringList();
    // Taken as an SQL wildcard, "%" would find all six messages. Only "50%" ends in the character
    // itself.
    QTest::newRow("percent only matches itself") << "%" << QStringList{"5"};
    // As a wildcard the underscore would stand for the second digit of 10086 and find message 6.
    QTest::newRow("underscore only matches itself") << "1_086" << QStringList();
    QTest::newRow("letters regardless of case") << "bank" << QStringList{"4"};
}

void MessageDbTest::byAddress()
{
    QFETCH(QString, address);
    QFETCH(QStringList, found);
    MirrorTestDb db;
    // The dates rise with the ids, so newest first means descending ids in the expected lists.
    QVERIFY(db.exec("insert into sms(_id,address,date) values(1,'+8613800138000','1'),(2,'138001380001','2'),"
                    "(3,'13800138000','3'),(4,'MyBank','4'),(5,'50%','5'),(6,'10086','6')"));
    QList<STUSMSQUERY> list;
    QCOMPARE(g_getSmsByAddress(db.path(), address, &list), 0);
    QCOMPARE(ids(list), found);
}

void MessageDbTest::saveNewConversation()
{
    MirrorTestDb db;
    QCOMPARE(g_saveSms(db.path(), {message("1", "7", "1700000005000", "it's \"quoted\"", "3 4")}), 0);
    QCOMPARE(threads(db), (QList<QStringList>{{"7", "1700000005000", "1", "it's \"quoted\"", "0"}}));
    QCOMPARE(db.value("select recipient_ids from threads"), QString("3 4"));
    // Neither recipient was known before, so both ids are stored with the one address the message
    // carries.
    QCOMPARE(db.rows("select _id,address from canonical_addresses order by _id"),
             (QList<QStringList>{{"3", "+8613800138000"}, {"4", "+8613800138000"}}));
    QCOMPARE(db.value("select body from sms"), QString("it's \"quoted\""));

    // A second message, older than the first, still becomes the snippet.
    STUTASMSROW second = message("2", "7", "1700000001000", "older reply", "3 4");
    second.read = "1";
    QCOMPARE(g_saveSms(db.path(), {second}), 0);
    // The conversation follows the message saved last, not the newest one: its date goes back from
    // 1700000005000 to 1700000001000 and read becomes 1, while the count rises to 2.
    QCOMPARE(threads(db), (QList<QStringList>{{"7", "1700000001000", "2", "older reply", "1"}}));
}

void MessageDbTest::saveKeepsOtherRecipientsAddresses()
{
    MirrorTestDb db;
    QVERIFY(db.exec("insert into canonical_addresses values(3,'+8613900000003'),(4,'+8613900000004')"));
    // The message's address only fills in recipients without one: 5 gets it, while 3 and 4 keep
    // theirs. Writing it to all three would give partner 4 the number of partner 3.
    QCOMPARE(g_saveSms(db.path(), {message("1", "9", "1", "group", "3 4 5", "+8613900000003")}), 0);
    QCOMPARE(db.rows("select _id,address from canonical_addresses order by _id"),
             (QList<QStringList>{{"3", "+8613900000003"}, {"4", "+8613900000004"}, {"5", "+8613900000003"}}));
}

void MessageDbTest::saveAgainCountsOnce()
{
    MirrorTestDb db;
    const STUTASMSROW first = message("1", "7", "1700000000000", "hello");
    QCOMPARE(g_saveSms(db.path(), {first, message("2", "7", "1700000001000", "again")}), 0);
    // The phone reports message 2 once more (read now): replaced, not counted twice.
    STUTASMSROW again = message("2", "7", "1700000001000", "again");
    again.read = "1";
    QCOMPARE(g_saveSms(db.path(), {again}), 0);
    QCOMPARE(g_saveSms(db.path(), {again}), 0);
    QCOMPARE(db.value("select count(*) from sms"), QString("2"));
    QCOMPARE(threads(db), (QList<QStringList>{{"7", "1700000001000", "2", "again", "1"}}));
    // So deleting both messages removes the conversation.
    QCOMPARE(g_deleteSms(db.path(), {"1", "2"}), 0);
    // Had each repeated save been counted, the conversation would stand at 4, and deleting two
    // messages would leave it behind with a count of 2.
    QCOMPARE(threads(db), QList<QStringList>());
}

void MessageDbTest::saveMovedMessage()
{
    MirrorTestDb db;
    QCOMPARE(g_saveSms(db.path(), {message("1", "7", "1", "a"), message("2", "7", "2", "b")}), 0);
    // Message 2 arrives again under thread 8. Its row is replaced, so thread 7 has to give up one
    // of its two messages while thread 8 starts with one.
    QCOMPARE(g_saveSms(db.path(), {message("2", "8", "3", "b", "5")}), 0);
    QCOMPARE(db.rows("select _id,message_count from threads order by _id"), (QList<QStringList>{{"7", "1"}, {"8", "1"}}));
}

void MessageDbTest::saveFailureStoresNothing()
{
    MirrorTestDb db;
    // A trigger that refuses one message stands for a row the database cannot take.
    QVERIFY(db.exec("create trigger refuse before insert on sms when new._id = 3 begin select raise(abort,'no'); end"));
    // Messages 1 and 2 come before the refused one, so they must be undone with it: a list is
    // saved whole or not at all, conversations and recipient addresses included.
    QCOMPARE(g_saveSms(db.path(), {message("1", "7", "1", "a"), message("2", "7", "2", "b"), message("3", "7", "3", "c"),
                                   message("4", "7", "4", "d")}),
             -1);
    QCOMPARE(db.value("select count(*) from sms"), QString("0"));
    QCOMPARE(threads(db), QList<QStringList>());
    QCOMPARE(db.value("select count(*) from canonical_addresses"), QString("0"));
    // The gate must be idle after a failed save too, not just after one that went through.
    QVERIFY(testsupport::gateIdle());
}

void MessageDbTest::deleteSms()
{
    MirrorTestDb db;
    QCOMPARE(g_saveSms(db.path(), {message("1", "7", "1", "a"), message("2", "7", "2", "b"), message("3", "7", "3", "c"),
                                   message("4", "8", "4", "only")}),
             0);
    QCOMPARE(g_deleteSms(db.path(), {"2"}), 0);
    // With message 2 gone, message 3 gives the date and the snippet "c", and the count goes from 3
    // to 2.
    QCOMPARE(threads(db).first(), (QStringList{"7", "3", "2", "c", "0"}));
    // The ids "99" and "x" match nothing and do not make the call fail. Message 4 was the only one
    // in thread 8, so that conversation goes with it.
    QCOMPARE(g_deleteSms(db.path(), {"4", "99", "x"}), 0);
    QCOMPARE(db.column("select _id from threads"), QStringList{"7"});
    QCOMPARE(db.column("select _id from sms order by _id"), (QStringList{"1", "3"}));
    QVERIFY(testsupport::gateIdle());
}

void MessageDbTest::deleteThreads()
{
    MirrorTestDb db;
    QCOMPARE(g_saveSms(db.path(), {message("1", "7", "1", "a", "3"), message("2", "7", "2", "b", "3"),
                                   message("3", "8", "3", "c", "4")}),
             0);
    // An empty list deletes nothing and succeeds. Thread 8 is still there below, so it is not read
    // as "all".
    QCOMPARE(g_deleteThreads(db.path(), {}), 0);
    QCOMPARE(g_deleteThreads(db.path(), {"7"}), 0);
    QCOMPARE(db.column("select _id from threads"), QStringList{"8"});
    QCOMPARE(db.column("select _id from sms"), QStringList{"3"});
    // Address 3 stays although the deleted conversation was the only one here that used it.
    QCOMPARE(db.column("select _id from canonical_addresses order by _id"), (QStringList{"3", "4"}));
}

void MessageDbTest::unopenable()
{
    // SQLite can create a missing file but not a missing folder, so opening this path fails.
    const QString nowhere = "/nonexistent-folder/PHONE";
    int count = 5;
    QList<STUSMSQUERY> list;
    QCOMPARE(g_getSmsCount(nowhere, &count), -1);
    // On failure the count is left as it was, so a caller has to look at the return value before
    // using it.
    QCOMPARE(count, 5);
    QCOMPARE(g_getSmsByAddress(nowhere, "1", &list), -1);
    QCOMPARE(g_saveSms(nowhere, {message("1", "1", "1", "a")}), -1);
    QCOMPARE(g_deleteSms(nowhere, {"1"}), -1);
    QCOMPARE(g_deleteThreads(nowhere, {"1"}), -1);
    QVERIFY(testsupport::gateIdle());
}

void MessageDbTest::replySideSavesThroughTheStore()
{
    MirrorTestDb db;   // the selected phone's database
    ReplyDatabase others;
    // The 7 makes this function recognisable: if it were still installed, the call further down
    // would return 7 instead of 0.
    others.getAllThreads = [](const QString &, QList<STUTATHREAD> *) { return 7; };
    setReplyDatabase(others);
    // This has to follow setReplyDatabase, which would otherwise put the functions of "others"
    // over the store's.
    installStoreDatabaseHooks();
    const ReplyDatabase installed = replyDatabase();
    QCOMPARE(installed.databasePath(), db.path());
    QCOMPARE(installed.callSaveSms(installed.databasePath(), {message("1", "7", "1", "sent")}), 0);
    QCOMPARE(threads(db), (QList<QStringList>{{"7", "1", "1", "sent", "0"}}));
    QList<STUTATHREAD> threadList;
    db.addStandardConstants();   // the contact views the list readers match against
    QCOMPARE(installed.callGetAllThreads(db.path(), &threadList), 0);   // the store's reader replaced the stand-in
    QCOMPARE(threadList.size(), 1);
    QCOMPARE(threadList.first().body, QString("sent"));
    // The hooks are shared by the whole program, so they are put back to empty ones when the test
    // is done.
    setReplyDatabase(ReplyDatabase());
}

QTEST_GUILESS_MAIN(MessageDbTest)
#include "tst_messagedb.moc"
