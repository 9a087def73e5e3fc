// The eight table pulls: the requests, recorded replies fed to the processors of the bulk channel,
// the tables they fill, the views made from the constants and the month figures after the messages.
#include "mirrortestdb.h"
#include "screenlistener.h"
#include "testsupport.h"

#include "core/commandcode.h"
#include "core/phonestate.h"
#include "processors/mirrortables.h"
#include "processors/mirrortablestream.h"
#include "store/contactdb.h"
#include "store/monthstatistics.h"
#include "store/phonedatabase.h"

#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

using testsupport::MirrorTestDb;

namespace {

// The emoji are given as UTF-8 bytes, four each, so the text doesn't depend on how the compiler
// reads the source. The same name is expected from the data table and from the contact detail read
// through the views.
const QString contactName = QString::fromUtf8("Lee \"Q\" O'Neil \\ $1 #2 \xF0\x9F\x98\x80 \xF0\x9F\x98\x80\nline two");

// Runs the processor of the code on a recorded reply, as a bulk receive worker does: the parse's
// result, which the processor's failed() must agree with (-99 when it does not).
int feed(int code, const QByteArray &reply)
{
    std::unique_ptr<CHandleRecvData> handler(createMirrorHandler(code));
    // -100 stands for a code without a processor, which keeps it apart from a failed parse (-1)
    // and from a disagreement (-99).
    if (!handler)
        return -100;
    STUSKTRES result;
    result.code = code;
    result.reply = reply;
    handler->handle(false, result);
    // The cast holds as long as createMirrorHandler() makes a MirrorTableProcessor for each code
    // it knows.
    const int parsed = static_cast<MirrorTableProcessor *>(handler.get())->lastResult();
    // A result of -1 with failed() true comes back as -1; -1 with failed() false, or 0 with
    // failed() true, comes back as -99. One compared number thus covers both ways of reporting.
    return handler->failed() == (parsed != 0) ? parsed : -99;
}

int feedFixture(int code)
{
    // The recorded file is named after the agent's command, so code 140006 reads
    // mirror/new_getSms.reply.
    return feed(code, testsupport::readFixture("mirror/" + tablePullCommand(code) + ".reply"));
}

QStringList viewNames(const MirrorTestDb &db)
{
    // Sorted by name, so the result doesn't depend on the order in which the views were created.
    return db.column("select name from sqlite_master where type = 'view' order by name");
}

} // namespace

class MirrorTablesTest : public QObject
{
    Q_OBJECT

private slots:
    void builders_data();
    void builders();
    void pulls_data();
    void pulls();
    void unknownCodeHasNoHandler();
    void damagedReplyKeepsTheTable_data();
    void damagedReplyKeepsTheTable();
    void completePullReplacesTheTable_data();
    void completePullReplacesTheTable();
    void emptyConstantsMakeNoViews();
    void replyBytesEndAtZero();
    void wholePhone();
    void pullsInParallel();
    void streamingPullKeepsNoOtherTableWaiting();
    void failedWriteIsReported();
    void constantsFailureThenSuccess();
    void monthFigures_data();
    void monthFigures();
    void monthFiguresAfterMessages();
    void valueForms_data();
    void valueForms();
};

// A builtCode of 0 marks arguments the builder must refuse: none, more than one, or a code that is
// no table pull. The other rows give the exact text to be sent.
void MirrorTablesTest::builders_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("builtCode");
    QTest::addColumn<QString>("text");
    for (int code = 140001; code <= 140008; ++code) {
        const QString command = tablePullCommand(code);
        QTest::newRow(qPrintable(command)) << code << QStringList{command} << qint64(code)
                                           << QStringLiteral("[{\"cmd\":\"%1\"}]$").arg(command);
    }
    QTest::newRow("no argument") << 140005 << QStringList() << qint64(0) << QString();
    QTest::newRow("two arguments") << 140006 << QStringList{"new_getSms", "x"} << qint64(0) << QString();
    QTest::newRow("not a pull") << 30015 << QStringList{"contact_labels"} << qint64(0) << QString();
    // Since "$" ends a request, one inside the text is sent as "#@", and "#" itself as "#&". So
    // a$b#c becomes a#@b#&c and the closing "$" stays the sole one.
    QTest::newRow("text is escaped") << 140001 << QStringList{"a$b#c"} << qint64(140001)
                                     << QStringLiteral("[{\"cmd\":\"a#@b#&c\"}]$");
}

void MirrorTablesTest::builders()
{
    QFETCH(int, code);
    QFETCH(QStringList, arguments);
    QFETCH(qint64, builtCode);
    QFETCH(QString, text);
    // A known start value makes the numbering visible: a built request must carry 41 and leave the
    // counter at 42.
    agentRequestSeq = 41;
    const STUSKTREQ request = buildMirrorRequest(code, arguments);
    QCOMPARE(request.code, builtCode);
    QCOMPARE(request.text, text);
    QVERIFY(request.arguments.isEmpty());
    QVERIFY(request.extra.isEmpty());
    if (builtCode != 0) {
        QCOMPARE(request.type, qint64(5000));
        QCOMPARE(request.sequence, qint64(41));
        QCOMPARE(qint64(agentRequestSeq), qint64(42));
    } else {
        // A refused request comes back with its fields at zero, so callers can tell it by its code
        // of 0.
        QCOMPARE(request.type, qint64(0));
        QCOMPARE(request.sequence, qint64(0));
    }
}

// Each row holds a code, a query on the table it fills and the rows the recorded reply must give,
// in stored order. Numbers are compared as text, since the test database returns strings.
void MirrorTablesTest::pulls_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("raw contacts") << 140001
        << "select contact_id,star,account_name,account_type,sourceid from contact_star"
        << QList<QStringList>{{"5", "1", "me@example.org", "com.google", "null"}, {"6", "0", "", "", ""}};
    QTest::newRow("data") << 140002 << "select _id,raw_contact_id,mimetype,data1,data2,data3,data4 from data"
        << QList<QStringList>{{"10", "5", "vnd.android.cursor.item/name", contactName, "Lee", "", ""},
                              {"11", "5", "vnd.android.cursor.item/phone_v2", "+86 138-0013-8000", "2", "null", ""},
                              {"12", "5", "vnd.android.cursor.item/group_membership", "2", "", "", ""},
                              {"13", "6", "vnd.android.cursor.item/name", QString::fromUtf8("李雷"), "", "", ""}};
    QTest::newRow("calls") << 140003 << "select _id,number,date,duration,type,new,name,numbertype,sim from calls"
        << QList<QStringList>{{"1", "+86 138-0013-8000", "1700000000000", "65", "2", "0", "Lee", "2", "1"},
                              {"2", "10086", "1699000000000", "12", "1", "1", "", "0", "-1"}};
    QTest::newRow("groups") << 140004 << "select * from groups"
        << QList<QStringList>{{"2", "me@example.org", "com.google", "6b", "Friends \"best\""},
                              {"3", "me@example.org", "com.google", "null", "Family"}};
    QTest::newRow("threads") << 140005 << "select _id,date,message_count,recipient_ids,snippet,read from threads"
        << QList<QStringList>{{"7", "1700000001000", "2", "3", "cost $5 #1", "0"},
                              {"8", "1699000000000", "1", "4 5", "hi", "1"}};
    // The last column is the SIM. It holds -1 when the reply names none, as valueForms() shows,
    // which keeps a missing SIM apart from SIM 0.
    QTest::newRow("sms") << 140006 << "select * from sms"
        << QList<QStringList>{{"41", "7", "+8613800138000", "1700000000000", "1", "-1", "1", "see you at 5 \\o/ \"ok\"", "0"},
                              {"42", "7", "+8613800138000", "1700000001000", "0", "-1", "2",
                               QString::fromUtf8("cost $5 #1 \xF0\x9F\x98\x80\nbye"), "-1"},
                              {"43", "8", "10086", "1699000000000", "1", "-1", "1", "hi", "-1"}};
    QTest::newRow("canonical addresses") << 140007 << "select * from canonical_addresses"
        << QList<QStringList>{{"3", "+8613800138000"}, {"4", "10086"}, {"5", "+44 20 7946 0000"}};
    QTest::newRow("constants") << 140008 << "select _id,type from consttypes where _id in (1,18,19,26)"
        << QList<QStringList>{{"1", "data1"}, {"18", "data1"}, {"19", "vnd.android.cursor.item/name"},
                              {"26", "vnd.android.cursor.item/note"}};
}

void MirrorTablesTest::pulls()
{
    QFETCH(int, code);
    QFETCH(QString, select);
    QFETCH(QList<QStringList>, rows);
    MirrorTestDb db;
    QCOMPARE(feedFixture(code), 0);
    QCOMPARE(db.rows(select), rows);
    // A pull that ended without giving back the gate would hold up the pulls after it, so this is
    // checked after successes and failures alike.
    QVERIFY(testsupport::gateIdle());
}

void MirrorTablesTest::unknownCodeHasNoHandler()
{
    // A null handler is the answer for a code that is no table pull; feed() turns that into -100.
    QVERIFY(!createMirrorHandler(30015));
    QVERIFY(!createMirrorHandler(0));
}

void MirrorTablesTest::damagedReplyKeepsTheTable_data()
{
    // What each pull's table held before (the recorded phone), then a reply that is not the whole
    // table: the load fails and the rows stay as they were.
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("table");
    QTest::newRow("cut inside a row") << 140006 << QByteArray("[{\"_id\":1,\"body\":\"cut") << "sms";
    // The closing "]$" is there but the row inside is broken, so the end mark alone must not make
    // a reply count as whole.
    QTest::newRow("cut row closed by the stream") << 140006 << QByteArray("[{\"_id\":5,\"thread_id\":\"2\",\"addr]$") << "sms";
    // A quote is 0x22; with one bit flipped it becomes 0x02, so the string is never closed and
    // swallows the rest of the reply.
    QTest::newRow("flipped quote") << 140003 << QByteArray("[{\"_id\":1,\"number\":\"10086\x02}]$") << "calls";
    QTest::newRow("not json") << 140003 << QByteArray("Exception: boom$") << "calls";
    // Arrays run together by an unescaped "$", as the stream joins them: an array inside the array.
    QTest::newRow("stray dollar") << 140006 << QByteArray("[[{\"_id\":1,\"body\":\"a,b\"}],{\"_id\":2}]$") << "sms";
    // The first element is a good row, yet the 7 after it spoils the whole reply: good rows aren't
    // picked out of a damaged table.
    QTest::newRow("an element that is no object") << 140001 << QByteArray("[{\"contact_id\":5},7]$") << "contact_star";
    QTest::newRow("an object, not an array") << 140007 << QByteArray("{\"_id\":3,\"address\":\"1\"}$")
                                            << "canonical_addresses";
    QTest::newRow("constants cut") << 140008 << QByteArray("[{\"_id\":1,\"value\":\"da") << "consttypes";
    // No bytes at all is a failure, unlike "[]$", which is a complete table without rows and
    // empties the mirror's.
    QTest::newRow("empty reply") << 140005 << QByteArray() << "threads";
}

void MirrorTablesTest::damagedReplyKeepsTheTable()
{
    QFETCH(int, code);
    QFETCH(QByteArray, reply);
    QFETCH(QString, table);
    MirrorTestDb db;
    QCOMPARE(feedFixture(code), 0);
    const QString select = QStringLiteral("select * from %1 order by rowid").arg(table);
    const QList<QStringList> before = db.rows(select);
    // The check for unchanged rows would prove nothing on an empty table, so the recorded phone
    // has to be in it first.
    QVERIFY(!before.isEmpty());
    QCOMPARE(feed(code, reply), -1);
    QCOMPARE(db.rows(select), before);
    QVERIFY(testsupport::gateIdle());
}

// Replies that are whole, even when some of their rows can't be used. They succeed, the old rows
// go, and ids lists the keys left, in stored order.
void MirrorTablesTest::completePullReplacesTheTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty array empties") << 140006 << QByteArray("[]$") << "sms" << QStringList();
    QTest::newRow("new rows replace") << 140005 << QByteArray("[{\"_id\":9,\"date\":\"1\"}]$") << "threads"
                                      << QStringList{"9"};
    // This table's key is contact_id: the first row has none, the second an empty one, so 8 alone
    // is stored. Such rows are skipped without failing the pull, unlike elements that aren't
    // objects.
    QTest::newRow("keyless rows are left out") << 140001
        << QByteArray("[{\"_id\":5},{\"contact_id\":\"\"},{\"contact_id\":8}]$") << "contact_star" << QStringList{"8"};
    // A 64-bit id is kept whole; a row whose id is no number is left out, the others stored.
    QTest::newRow("ids beyond 32 bits, and no number") << 140007
        << QByteArray("[{\"_id\":5000000000,\"address\":\"a\"},{\"_id\":\"x1\",\"address\":\"b\"},{\"_id\":4}]$")
        << "canonical_addresses" << QStringList{"5000000000", "4"};
}

void MirrorTablesTest::completePullReplacesTheTable()
{
    QFETCH(int, code);
    QFETCH(QByteArray, reply);
    QFETCH(QString, table);
    QFETCH(QStringList, ids);
    MirrorTestDb db;
    // The recorded rows go in first, so that any of them surviving the second pull would show up
    // among the ids.
    QCOMPARE(feedFixture(code), 0);
    QCOMPARE(feed(code, reply), 0);
    // contact_star is keyed by contact_id, the other tables used here by _id.
    const QString key = code == 140001 ? QStringLiteral("contact_id") : QStringLiteral("_id");
    QCOMPARE(db.column(QStringLiteral("select %1 from %2 order by rowid").arg(key, table)), ids);
}

void MirrorTablesTest::emptyConstantsMakeNoViews()
{
    MirrorTestDb db;
    // An empty constants table is a successful pull, but there is nothing to build the views from,
    // so none may appear.
    QCOMPARE(feed(140008, "[]$"), 0);
    QVERIFY(viewNames(db).isEmpty());
}

void MirrorTablesTest::replyBytesEndAtZero()
{
    MirrorTestDb db;
    // The length is given because the plain constructor would stop at the first zero. It is 26
    // bytes of reply, the zero, 12 bytes of a second array and the literal's own closing zero: 40.
    // The row with _id 4 lies behind the zero and must not be stored.
    QCOMPARE(feed(140007, QByteArray("[{\"_id\":3,\"address\":\"1\"}]$\0[{\"_id\":4}]$", 40)), 0);
    QCOMPARE(db.column("select _id from canonical_addresses"), QStringList{"3"});
}

void MirrorTablesTest::wholePhone()
{
    MirrorTestDb db;
    // The receive workers handle the pulls in any order; the views need only the constants.
    for (int code : {140001, 140002, 140004, 140008, 140003})
        QCOMPARE(feedFixture(code), 0);
    QCOMPARE(viewNames(db), (QStringList{"v_addresses", "v_all_contacts", "v_contact_groups", "v_contact_name",
                                         "v_contacts", "v_emails", "v_groups", "v_ims", "v_location", "v_note", "v_org"}));
    STUTACONTACTDETAIL lee;
    QCOMPARE(g_getContactDetail(db.path(), 5, &lee), 0);
    QCOMPARE(lee.name, contactName);
    QCOMPARE(lee.star, QString("1"));
    // Contact 5 has one phone row in the data table, and it is that number which comes back here.
    QCOMPARE(lee.addresses.size(), 1);
    QCOMPARE(lee.addresses.first().value, QString("+86 138-0013-8000"));
    QCOMPARE(lee.addresses.first().label, QString());   // JSON null arrives as "null", read as no label
    // The contact's membership row holds group id 2 in data1, which leads to the group titled
    // Friends "best"; group 3 has no member among the recorded rows.
    QCOMPARE(lee.groups.size(), 1);
    QCOMPARE(lee.groups.first().title, QString("Friends \"best\""));
    int contacts = 0;
    QCOMPARE(g_getContactCount(db.path(), &contacts), 0);
    // Contacts 5 and 6, the two rows of contact_star.
    QCOMPARE(contacts, 2);
}

void MirrorTablesTest::pullsInParallel()
{
    MirrorTestDb db;
    // As the receive workers do: every pull on a thread of its own, all at once.
    std::vector<int> results(8, -100);
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([i, &results] { results[size_t(i)] = feedFixture(140001 + i); });
    // All threads are joined before the first check: a failing QCOMPARE returns from the test, and
    // destroying a thread that is still joinable would end the program.
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(results, std::vector<int>(8, 0));
    for (const char *table : {"contact_star", "data", "calls", "groups", "threads", "sms", "canonical_addresses"})
        QVERIFY2(db.value(QStringLiteral("select count(*) from %1").arg(table)) != "0", table);
    // The constants table isn't in the list above; its eleven views show that this pull was stored
    // too.
    QCOMPARE(viewNames(db).size(), 11);
    QVERIFY(testsupport::gateIdle());
}

void MirrorTablesTest::streamingPullKeepsNoOtherTableWaiting()
{
    MirrorTestDb db;
    // An old row that must stay readable for as long as the new pull is under way.
    QVERIFY(db.exec("insert into sms(_id,body) values(7,'kept until the pull ends')"));
    const QString folder = QFileInfo(db.path()).absolutePath();
    // Scratch files lie beside the database and are named after it, with a part of their own in
    // the middle and .pull at the end.
    const QStringList scratch{QFileInfo(db.path()).fileName() + QStringLiteral(".*.pull")};

    // The messages' pull has begun and goes on; its rows wait in a scratch file of its own.
    MirrorTableStream messages(MirrorTable::Sms, phoneDatabasePath());
    QByteArray first = R"([{"_id":1,"body":"one"},{"_id":2,"body":"two"}])";
    QVERIFY(messages.addPart(first.data(), size_t(first.size())));
    const QFileInfoList files = QDir(folder).entryInfoList(scratch, QDir::Files);
    QCOMPARE(files.size(), 1);
    // The file holds the text of messages, so neither the group nor others may read or write it.
    QCOMPARE(files.first().permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // Meanwhile a whole call-log pull is stored without waiting at the gate...
    MirrorTableStream calls(MirrorTable::Calls, phoneDatabasePath());
    QByteArray rows = R"([{"_id":5,"number":"10086"}])";
    QVERIFY(calls.addPart(rows.data(), size_t(rows.size())));
    // The call log is finished while the messages' stream is still open. Were the gate held from
    // the first part to the last, this would have to wait for a pull that this same thread has yet
    // to end.
    QCOMPARE(calls.finish([] { return false; }), 0);
    QCOMPARE(db.column("select number from calls"), QStringList{"10086"});
    // ...and the messages' table is the old one until its pull ends.
    QCOMPARE(db.column("select _id from sms"), QStringList{"7"});

    QByteArray second = R"([{"_id":3,"body":"three"}])";
    QVERIFY(messages.addPart(second.data(), size_t(second.size())));
    QCOMPARE(messages.finish(), 0);
    // Rows of both parts are there and the old row 7 is gone: finish() replaces the table with
    // what all parts brought, not just the last one.
    QCOMPARE(db.column("select _id from sms order by _id"), (QStringList{"1", "2", "3"}));
    QVERIFY(QDir(folder).entryList(scratch, QDir::Files).isEmpty());

    // A pull that breaks off leaves the table and no scratch file.
    {
        // The inner scope ends the stream before the checks, so they see what is left after both
        // abandon() and the destructor.
        MirrorTableStream broken(MirrorTable::Sms, phoneDatabasePath());
        QByteArray part = R"([{"_id":9,"body":"never stored"}])";
        QVERIFY(broken.addPart(part.data(), size_t(part.size())));
        broken.abandon();
    }
    QCOMPARE(db.column("select _id from sms order by _id"), (QStringList{"1", "2", "3"}));
    QVERIFY(QDir(folder).entryList(scratch, QDir::Files).isEmpty());
    QVERIFY(testsupport::gateIdle());
}

void MirrorTablesTest::failedWriteIsReported()
{
    MirrorTestDb db;
    QVERIFY(db.exec("create unique index test_key on sms(_id)"));
    // The third row repeats _id 1 and breaks the unique index. The first two could be stored on
    // their own, but the count below must be 0: a pull is stored whole or not at all.
    QCOMPARE(feed(140006, "[{\"_id\":1,\"body\":\"a\"},{\"_id\":2},{\"_id\":1}]$"), -1);
    QCOMPARE(db.value("select count(*) from sms"), QString("0"));
    QVERIFY(testsupport::gateIdle());
}

void MirrorTablesTest::constantsFailureThenSuccess()
{
    MirrorTestDb db;
    // With the table renamed away the constants have nowhere to go, which makes the write fail
    // although the reply is good.
    QVERIFY(db.exec("alter table consttypes rename to consttypes_away"));
    QCOMPARE(feedFixture(140008), -1);
    QVERIFY(viewNames(db).isEmpty());
    QVERIFY(db.exec("alter table consttypes_away rename to consttypes"));
    // The same reply succeeds once the table is back, so the failure left nothing behind that
    // blocks a later pull or the making of the views.
    QCOMPARE(feedFixture(140008), 0);
    QCOMPARE(viewNames(db).size(), 11);
}

// The last two figures are the seconds of outgoing calls and the number of messages in the month
// of now, up to now. The incoming call of 12 s on 3 Nov is in the month too but isn't part of the
// 65.
void MirrorTablesTest::monthFigures_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("figures");
    // Stored: an outgoing call of 65 s at 1700000000000 (14 Nov 2023), an incoming one on 3 Nov;
    // messages at 1700000000000, 1700000001000 and 1699000000000 (3 Nov).
    QTest::newRow("later in the month") << QDateTime(QDate(2023, 11, 20), QTime(9, 0), Qt::UTC)
                                        << QStringList{"", "", "65", "3条"};
    // Now is exactly 1700000000000 ms. The call and the message of that instant count, so the
    // upper end is inclusive; the message at 1700000001000 is one second later and is left out,
    // which makes 2 instead of 3.
    QTest::newRow("now is the call's second") << QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)
                                              << QStringList{"", "", "65", "2条"};
    QTest::newRow("first days of the next month") << QDateTime(QDate(2023, 12, 2), QTime(0, 0), Qt::UTC)
                                                  << QStringList{"", "", "0", "0条"};
}

void MirrorTablesTest::monthFigures()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, figures);
    MirrorTestDb db;
    QCOMPARE(feedFixture(140003), 0);
    QCOMPARE(feedFixture(140006), 0);
    QStringList got;
    QVERIFY(monthStatistics(db.path(), now, &got));
    QCOMPARE(got, figures);
    // A database that can't be opened gives false, which tells it apart from a month whose figures
    // are zero.
    QVERIFY(!monthStatistics("/nonexistent-folder/PHONE", now, &got));
}

void MirrorTablesTest::monthFiguresAfterMessages()
{
    MirrorTestDb db;
    // Must exist before the pull, or the answer that follows the messages would have no listener.
    testsupport::ScreenListener screens;
    QCOMPARE(feedFixture(140006), 0);
    // The answer may come after feed() has returned, so the check is repeated while the event loop
    // runs.
    QTRY_COMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().code, int(CommandCode::TRADE_PHONE_ANDROID_FLOW_CALL_SMS));
    QCOMPARE(screens.answers.first().error, false);
    // The fixture's messages are of 2023, so this month has none of them.
    QCOMPARE(screens.answers.first().data, (QStringList{"", "", "0", "0条"}));

    // No answer when the database cannot be read.
    setPhoneDatabasePath("/nonexistent-folder/PHONE");
    // The folder doesn't exist, so the messages can't be stored and the pull itself fails.
    QCOMPARE(feedFixture(140006), -1);
    // Gives a late answer time to arrive; without the wait, the unchanged count would prove
    // little.
    QTest::qWait(20);
    QCOMPARE(screens.answers.size(), 1);
}


void MirrorTablesTest::valueForms_data()
{
    // A message's body (a text column), thread (an integer column) and SIM as the agent may send
    // them, and what the mirror must hold: the text the agent's original client read.
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QStringList>("stored");   // body, thread_id, sim
    QTest::newRow("plain") << QByteArray(R"("body":"hi","thread_id":"7","sim":"1")") << QStringList{"hi", "7", "1"};
    // A whole number loses its ".0" in the text column, so 1.0 is stored as 1. In the integer
    // column 1.5 is no whole number and gives 0.
    QTest::newRow("numbers in script form") << QByteArray(R"("body":1.0,"thread_id":1.5,"sim":2)") << QStringList{"1", "0", "2"};
    // Numbers pass through a double. 9007199254740993 is 2^53 + 1, which a double can't hold, so
    // it becomes 9007199254740992; the negative zero loses its sign.
    QTest::newRow("large and small numbers") << QByteArray(R"("body":1e21,"thread_id":9007199254740993,"sim":-0)")
                                             << QStringList{"1e+21", "9007199254740992", "0"};
    // 0.000001 is still written out in full. Blanks around a quoted number are ignored, while 1e-7
    // isn't a whole number and gives 0, not the -1 of a missing SIM.
    QTest::newRow("fractions") << QByteArray(R"("body":0.000001,"thread_id":" 12 ","sim":1e-7)") << QStringList{"0.000001", "12", "0"};
    // Doubles of this size are 16 apart, so the number ending in 678 becomes the nearest one,
    // ending in 680. No SIM is given, hence the -1.
    QTest::newRow("long integer") << QByteArray(R"("body":123456789012345678,"thread_id":"-5")")
                                  << QStringList{"123456789012345680", "-5", "-1"};
    // An empty SIM counts as missing and gives -1, whereas a null thread gives 0.
    QTest::newRow("literals") << QByteArray(R"("body":true,"thread_id":null,"sim":"")") << QStringList{"true", "0", "-1"};
    QTest::newRow("null body") << QByteArray(R"("body":null,"thread_id":false)") << QStringList{"null", "0", "-1"};
    // Elements are joined by commas as a script would do it: null adds nothing between its commas,
    // inner arrays are flattened and an object becomes [object Object]. An array of one number
    // reads as that number, so [7] is thread 7.
    QTest::newRow("array joined") << QByteArray(R"("body":[1,null,"a",[2,[3]],{"x":[4]},true],"thread_id":[7])")
                                  << QStringList{"1,,a,2,3,[object Object],true", "7", "-1"};
    QTest::newRow("object") << QByteArray(R"("body":{"a":[1,{"b":2}]},"thread_id":{})") << QStringList{"[object Object]", "0", "-1"};
    QTest::newRow("repeated member keeps the last") << QByteArray(R"("body":"a","thread_id":3,"body":"b")") << QStringList{"b", "3", "-1"};
    // The JSON escapes and the agent's own are both undone: "#@" gives "$" and "#&" gives "#", so
    // "#@5 #&1" is stored as "$5 #1".
    QTest::newRow("escapes") << QByteArray(R"("body":"caf\u00e9 \"q\" #@5 #&1 \\","thread_id":"1")")
                             << QStringList{QString::fromUtf8("caf\xC3\xA9 \"q\" $5 #1 \\"), "1", "-1"};
    // The byte FF and the C3 that lacks its second byte each become one replacement character, and
    // the row is still stored. The literal is split before b because b would otherwise be read as
    // a hex digit of the escape.
    QTest::newRow("broken UTF-8") << QByteArray("\"body\":\"a\xFF\xC3" "b\",\"thread_id\":1")
                                  << QStringList{QString::fromUtf8("a\xEF\xBF\xBD\xEF\xBF\xBD" "b"), "1", "-1"};
    QTest::newRow("unknown members ignored") << QByteArray(R"("x":[1,2],"body":"k","y":{"z":1},"thread_id":4)")
                                             << QStringList{"k", "4", "-1"};
}

void MirrorTablesTest::valueForms()
{
    QFETCH(QByteArray, members);
    QFETCH(QStringList, stored);
    const QString select = QStringLiteral("select body,thread_id,sim from sms where _id = 9");
    const QByteArray row = "{\"_id\":9," + members + "}";
    // Two rows whose ids can't be used and one good row come before the tested one, so skipping a
    // row must not disturb those after it. Ids 8 and 9 are what remains.
    const QByteArray others = R"({"_id":"","body":"no key"},{"_id":"x","body":"no number"},{"_id":8,"body":"first"})";

    // Read whole by a receive worker...
    MirrorTestDb db;
    QCOMPARE(feed(CommandCode::TRADE_PHONE_ANDROID_GET_SMS, "[" + others + "," + row + "]$"), 0);
    // value(0) gives an empty list when the row is missing, so the comparison fails cleanly
    // instead of reading past the end.
    QCOMPARE(db.rows(select).value(0), stored);
    QCOMPARE(db.column("select _id from sms order by _id"), (QStringList{"8", "9"}));

    // ...and stored array by array while it arrives, which must give the same table.
    MirrorTableStream stream(MirrorTable::Sms, phoneDatabasePath());
    QByteArray first = "[" + others + "]";
    QByteArray second = "[" + row + "]";
    QVERIFY(stream.addPart(first.data(), size_t(first.size())));
    QVERIFY(stream.addPart(second.data(), size_t(second.size())));
    QCOMPARE(stream.finish(), 0);
    QCOMPARE(db.rows(select).value(0), stored);
    // The first pull had already stored 8 and 9. Finding each just once shows that the stream
    // replaced the table and didn't add to it.
    QCOMPARE(db.column("select _id from sms order by _id"), (QStringList{"8", "9"}));
    QVERIFY(testsupport::gateIdle());
}

QTEST_GUILESS_MAIN(MirrorTablesTest)
#include "tst_mirrortables.moc"
