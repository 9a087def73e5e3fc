// The phone's pushed change messages on a seeded phone database: what each kind writes into the
// mirror (every deletion entry, a changed call in place of its row, ids that are no numbers left
// alone), and what the push processor asks of the agent, the local queries and the screens.
#include "mirrortestdb.h"
#include "screenlistener.h"
#include "testsupport.h"

#include "agent/reply/pushreplies.h"
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/chandlerecvdata.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "processors/pushprocessor.h"
#include "processors/startupseams.h"
#include "processors/storedatabasehooks.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::MirrorTestDb;

namespace {

// A pushed message as the agent sends it: escaped ("#" -> "#&", "$" -> "#@"), ended by "$".
QByteArray pushed(const QByteArray &json)
{
    // The "#" step has to come first. "a$b#c" becomes "a$b#&c" and then "a#@b#&c"; with the steps
    // swapped, the "#" of a fresh "#@" would be escaped again and the "$" would arrive as "#&@".
    QByteArray escaped = json;
    escaped.replace("#", "#&").replace("$", "#@");
    return escaped + '$';
}

// Flattens a query result so that one string comparison covers row count, row order and values:
// columns are joined by "|", rows by ";", as in "0;5" for two one-column rows. No rows give an
// empty string.
QString joinedRows(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(QLatin1Char('|'));
    return lines.join(QLatin1Char(';'));
}

} // namespace

class PushMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writes_data();
    void writes();
    void contactsMessage();
    void appsMessage();
    void follows_data();
    void follows();
    void contactsFollowUps();
    void unreadableMessagesAreSkipped_data();
    void unreadableMessagesAreSkipped();
    void nothingWhileTheConnectionIsOff();

private:
    void handle(const QByteArray &json);

    // Stands in for the user's home directory during the whole run; HOME is pointed at it in
    // initTestCase().
    QTemporaryDir m_home;
    std::unique_ptr<testsupport::AppFolder> m_folder;
    // Rebuilt in init() and dropped in cleanup(), so no data row sees what another one wrote.
    std::unique_ptr<MirrorTestDb> m_db;
    QStringList m_followUps;   // "agent 30097 5", "local 110017"
};

void PushMessagesTest::initTestCase()
{
    // Runs once for the class. HOME is changed before the application set-up, so whatever that
    // set-up looks up through HOME lands in the temporary directory.
    registerSessionMetaTypes();
    UiNotifier::instance();
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_folder = std::make_unique<testsupport::AppFolder>();
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    installStoreDatabaseHooks();
    // Starts from the hooks already installed and replaces two of them, so the remaining ones keep
    // their behaviour. The two lambdas turn requests into text instead of sending them, in the
    // order in which the processor makes them.
    StartupSessionHooks hooks = startupSessionHooks();
    // The arguments of a local query are left out of the record; follow-up expectations name its
    // code alone.
    hooks.queueLocalQuery = [this](int code, const QStringList &) { m_followUps << QStringLiteral("local %1").arg(code); };
    hooks.requestPhoneData = [this](int code, const QStringList &args) {
        // A request without arguments would end in a blank, "agent 30050 ", so the text is trimmed
        // to match the plain "agent 30050" of the expectations.
        m_followUps << QStringLiteral("agent %1 %2").arg(code).arg(args.join(QLatin1Char(','))).trimmed();
    };
    setStartupSessionHooks(hooks);
}

void PushMessagesTest::init()
{
    // Qt Test calls init() before every data row, not once per test function, so each row starts
    // with a new mirror and an empty follow-up list.
    m_db = std::make_unique<MirrorTestDb>();
    QVERIFY(m_db->isValid());
    m_db->addStandardConstants();
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = "SER1";
    setCurrentDevice(phone);
    // The processor acts on a push while this flag is on; nothingWhileTheConnectionIsOff() turns
    // it off to show the difference. The two card flags start as false so that the card rows of
    // follows() can tell a change from an old value.
    longConnectionOn = true;
    sdCardPresent = false;
    doubleSdCard = false;
    m_followUps.clear();
}

void PushMessagesTest::cleanup()
{
    // The session flags are process-wide, so they are put back before the mirror goes away.
    longConnectionOn = false;
    setCurrentDevice(CurrentDevice());
    m_db.reset();
}

// Sends one unescaped JSON text down the path of a real push: escape and terminate it, wrap it in
// a reply record, let the factory choose the processor by code and run it in the calling thread.
// Database writes and follow-ups can therefore be checked right after the call; messages to the
// screens may still need the event loop.
void PushMessagesTest::handle(const QByteArray &json)
{
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_LONG_CONNECTION;
    reply.reply = pushed(json);
    std::unique_ptr<CHandleRecvData> processor(createPushHandler(reply.code));
    QVERIFY(processor);
    processor->handle(false, reply);
}

// Each message through the processor, then the rows the query finds.
void PushMessagesTest::writes_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("rows");

    // The row under 0 is a trap. A text that fails to convert to a number commonly yields 0, so a
    // deletion that went by such a value would take this row, and the expected lists would miss
    // it.
    const QString sms = "insert into threads(_id,date,message_count,recipient_ids,snippet,read) values(9,'1',3,'4','x',1);"
                        "insert into sms(_id,thread_id,address,body,sim) values(0,9,'a','zero',0),(12,9,'a','b12',0),"
                        "(13,9,'a','b13',0),(5,9,'a','b5',0);";
    // The body holds both escaped characters, so it has to come back from the mirror as sent.
    // Entry b names two ids in one comma list and both rows go, while 0 and 5 stay.
    QTest::newRow("new message stored, then the ids of 12,13 deleted")
        << sms
        << QByteArray(u8R"({"flag":0,"a":{"state":"1","id":"20","thread_id":"9","address":"10086","date":"7","read":"0",)"
                      u8R"("status":"-1","type":"1","body":"你好 $ #","sim":"1"},"b":{"state":"3","id":"12,13"}})")
        << "select _id,body,sim from sms order by _id"
        << QString::fromUtf8("0|zero|0;5|b5|0;20|你好 $ #|1");
    // Two separate deletion entries in one message: stopping after a would leave 13 in place.
    QTest::newRow("every deletion entry counts")
        << sms << QByteArray(R"({"flag":0,"a":{"state":"3","id":"12"},"b":{"state":"3","id":"13"}})")
        << "select _id from sms order by _id" << "0;5";
    // The id text mixes ";" and ",". The row under 5 goes, 6 and 7 have no row here, and the one
    // under 0 must survive.
    QTest::newRow("an id that is no number deletes nothing, not the row under 0")
        << sms << QByteArray(R"({"flag":0,"a":{"state":"3","id":"5;6,7"}})")
        << "select _id from sms order by _id" << "0;12;13";
    // The expected 4 is the seeded 3 plus one for the new message 21. The change of 21 in entry b
    // adds nothing, and neither does the second run in writes(), where 21 is announced as new
    // again.
    QTest::newRow("conversation count follows the messages")
        << sms << QByteArray(R"({"flag":0,"a":{"state":"1","id":"21","thread_id":"9","address":"a","body":"n"},)"
                             R"("b":{"state":"2","id":"21","thread_id":"9","address":"a","body":"n2"}})")
        << "select message_count from threads where _id = 9" << "4";
    // The empty seed makes writes() skip the seeding step, so the pushed message is the sole row.
    QTest::newRow("a message without sim has -1")
        << QString() << QByteArray(R"({"flag":0,"a":{"state":"1","id":"30","thread_id":"2","address":"a","body":"x"}})")
        << "select _id,sim from sms" << "30|-1";

    // Again a row under 0 waits for ids that were converted wrongly. None of the seeded calls has
    // a sim value, which shows as <null> in the ringing-call row below.
    const QString calls = "insert into calls(_id,number,date,duration,type) values(4,'100','1',10,1),(0,'000','1',1,1),(6,'6','1',1,1);";
    // New and changed calls carry "_id", deletions carry "id". Call 4 goes from duration 10, type
    // 1 to 33 and 2, and stays a single row.
    QTest::newRow("a changed call replaces its row")
        << calls << QByteArray(R"({"flag":8,"a":{"state":"2","_id":"4","number":"100","type":"2","date":"9","duration":"33"}})")
        << "select _id,duration,type from calls order by _id" << "0|1|1;4|33|2;6|1|1";
    // Call 7 is missing from the result and call 8 is there with duration 0, so the limit lies
    // between -1 and 0. The pushed call has no sim and gets -1, while seeded rows keep their null.
    QTest::newRow("a ringing call (-1) is skipped, a missed one (0) kept")
        << calls << QByteArray(R"({"flag":8,"a":{"state":"1","_id":"7","number":"7","duration":"-1"},)"
                               R"("b":{"state":"1","_id":"8","number":"8","duration":"0"}})")
        << "select _id,duration,sim from calls order by _id" << "0|1|<null>;4|10|<null>;6|1|<null>;8|0|-1";
    // Entry a removes 4. In "6;x" the 6 is still honoured and the x is passed over, so the row
    // under 0 is what remains.
    QTest::newRow("both call deletion entries, a wrong id ignored")
        << calls << QByteArray(R"({"flag":8,"a":{"state":"3","id":"4"},"b":{"state":"3","id":"6;x"}})")
        << "select _id from calls order by _id" << "0";

    const QString groups = "insert into groups(_id,title) values(3,'Friends'),(5,'Family');";
    // Four entries, one outcome each: 8 is added, 3 is renamed, 5 is deleted, and the entry with
    // an empty "_id" leaves no row.
    QTest::newRow("groups new, renamed and deleted")
        << groups << QByteArray(R"({"flag":9,"a":{"state":"1","_id":"8","title":"Work"},"b":{"state":"2","_id":"3","title":"Pals"},)"
                                R"("c":{"state":"3","id":"5"},"d":{"state":"1","_id":"","title":"None"}})")
        << "select _id,title from groups order by _id" << "3|Pals;8|Work";

    // Deleting conversation 9 takes its four messages along. Entry b has state 1, not 3, so
    // conversation 11 stays. The query packs both facts into one value: "0,11" is no messages
    // left, then the ids of the remaining conversations.
    QTest::newRow("conversations deleted with their messages")
        << sms + "insert into threads(_id,date,message_count,recipient_ids,snippet,read) values(11,'1',0,'4','y',1);"
        << QByteArray(R"({"flag":10,"a":{"state":"3","id":"9"},"b":{"state":"1","id":"11"}})")
        << "select (select count(*) from sms) || ',' || (select group_concat(_id) from threads)" << "0,11";

    // The entry is the one that would delete call 4 under flag 8, so the unchanged count of 3
    // comes from the flag alone.
    QTest::newRow("kinds 5 and 11 change nothing")
        << calls << QByteArray(R"({"flag":5,"a":{"state":"3","id":"4"}})")
        << "select count(*) from calls" << "3";
    // Guards against matching a flag by its first digit, which would take 11 for 1.
    QTest::newRow("kind 11 is not kind 1")
        << calls << QByteArray(R"({"flag":11,"a":{"state":"3","id":"4"}})")
        << "select count(*) from calls" << "3";
}

void PushMessagesTest::writes()
{
    QFETCH(QString, seed);
    QFETCH(QByteArray, message);
    QFETCH(QString, query);
    QFETCH(QString, rows);
    if (!seed.isEmpty())
        QVERIFY(m_db->exec(seed));
    // The first pass shows the effect of the message, the second that repeating it is harmless: a
    // new row must not be doubled, and deleting an absent row must not disturb the others.
    handle(message);
    QCOMPARE(joinedRows(m_db->rows(query)), rows);
    // Applied twice, a message leaves the mirror as once.
    handle(message);
    QCOMPARE(joinedRows(m_db->rows(query)), rows);
}

void PushMessagesTest::contactsMessage()
{
    QVERIFY(m_db->exec("insert into data(_id,mimetype,raw_contact_id,data1) values(90,'name',9,'Nine'),(80,'name',8,'Eight')"));
    // Calls the parser directly, without the processor. Parsing also writes: the deletion in entry
    // b has removed the data row of contact 9 by the time the list is returned. The list holds the
    // changed contacts alone, so "7,8" gives one record, for 7, and the entry with state 4 gives
    // none.
    const QList<STUTARAWCONTACT> changed = parseLongConnectionContactsChangeReply(QString::fromUtf8(
        pushed(R"({"flag":7,"a":{"state":"2","id":"7,8","starred":"1"},"b":{"state":"3","id":"9"},"c":{"state":"4","id":"2"}})")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().contactId, QString("7"));
    QCOMPARE(changed.first().starred, QString("1"));
    QCOMPARE(joinedRows(m_db->rows("select raw_contact_id from data order by _id")), QString("8"));
}

void PushMessagesTest::appsMessage()
{
    // With the key given twice the later value wins, "c.d" over "a.b". A message without any
    // package gives an empty string, which the processor takes as nothing to report.
    QCOMPARE(parseLongConnectionSoftReply(pushed(R"({"flag":6,"packageName":"a.b","state":1,"packageName":"c.d"})")),
             QString("c.d"));
    QCOMPARE(parseLongConnectionSoftReply(pushed(R"({"flag":6,"state":1})")), QString());
}

// What the processor does besides the writes.
void PushMessagesTest::follows_data()
{
    // twoCards goes into doubleSdCard before the push, softList is the "kind package" text of the
    // signal to the app list, and sdCard is the card flag expected afterwards.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("twoCards");
    QTest::addColumn<QStringList>("followUps");
    QTest::addColumn<QString>("softList");
    QTest::addColumn<bool>("sdCard");

    // The lists are compared with their order, so 110017 has to be queued before 110018.
    QTest::newRow("new message: conversations and messages refilled")
        << QByteArray(R"({"flag":0,"a":{"state":"1","id":"1","thread_id":"1","address":"a","body":"b"}})") << false
        << QStringList{"local 110017", "local 110018"} << QString() << false;
    // The mirror is empty here, so the deletion finds no row; the call log is refilled all the
    // same.
    QTest::newRow("call log refilled")
        << QByteArray(R"({"flag":8,"a":{"state":"3","id":"1"}})") << false << QStringList{"local 110016"} << QString() << false;
    QTest::newRow("conversations deleted")
        << QByteArray(R"({"flag":10,"a":{"state":"3","id":"1"}})") << false
        << QStringList{"local 110017", "local 110018"} << QString() << false;
    // The request goes out without arguments and the card flag turns true.
    QTest::newRow("card mounted on a one-card phone: the agent's FTP server restarted")
        << QByteArray(R"({"flag":4,"sdcard":true})") << false << QStringList{"agent 30050"} << QString() << true;
    // The same message with doubleSdCard set: no request, and the card flag stays false.
    QTest::newRow("card events ignored on a two-card phone")
        << QByteArray(R"({"flag":4,"sdcard":true})") << true << QStringList() << QString() << false;
    QTest::newRow("app removed") << QByteArray(R"({"flag":6,"packageName":"x.y","state":0})") << false
                                 << QStringList() << QString("0 x.y") << false;
    QTest::newRow("app installed") << QByteArray(R"({"flag":6,"packageName":"x.y","state":1})") << false
                                   << QStringList() << QString("1 x.y") << false;
    QTest::newRow("app without state counts as installed") << QByteArray(R"({"flag":6,"packageName":"x.y"})") << false
                                                           << QStringList() << QString("1 x.y") << false;
    QTest::newRow("app without package emits nothing") << QByteArray(R"({"flag":6,"state":0})") << false
                                                       << QStringList() << QString() << false;
    // The payloads of the card and app messages under flags 5 and 11 must cause nothing, so the
    // flag decides and not the fields that happen to be present.
    QTest::newRow("kind 5") << QByteArray(R"({"flag":5,"sdcard":true})") << false << QStringList() << QString() << false;
    QTest::newRow("kind 11") << QByteArray(R"({"flag":11,"packageName":"x.y"})") << false << QStringList() << QString() << false;
}

void PushMessagesTest::follows()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, twoCards);
    QFETCH(QStringList, followUps);
    QFETCH(QString, softList);
    QFETCH(bool, sdCard);
    doubleSdCard = twoCards;
    QString emitted;
    // The connection is bound to this object and ends with it. The lambda writes to a local
    // variable, so it must not outlive the row.
    QObject context;
    connect(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toSoftList, &context,
            [&](int kind, const QString &package) { emitted = QStringLiteral("%1 %2").arg(kind).arg(package); });
    testsupport::ScreenListener screens;
    handle(message);
    // Queued signals are delivered here. Without this step the checks for empty notices and
    // answers could pass merely because nothing had arrived yet.
    QCoreApplication::processEvents();
    QCOMPARE(m_followUps, followUps);
    QCOMPARE(emitted, softList);
    QCOMPARE(bool(sdCardPresent), sdCard);
    QVERIFY(screens.notices.isEmpty());
    QVERIFY(screens.answers.isEmpty());
}

void PushMessagesTest::contactsFollowUps()
{
    testsupport::ScreenListener screens;
    handle(R"({"flag":7,"a":{"state":"2","id":"5","starred":"1"},"b":{"state":"1","id":"6","starred":"0"}})");
    // Each contact, new or changed, starred or not, leads to 30097 and then 30014 with its id. The
    // two local refills follow once, after all contacts, not once per contact.
    QCOMPARE(m_followUps, (QStringList{"agent 30097 5", "agent 30014 5", "agent 30097 6", "agent 30014 6",
                                       "local 110015", "local 110016"}));
    // Notices may arrive through the event loop, so the count is waited for. The order of the
    // first six is checked below; the last three are counted but their codes are left open.
    QTRY_COMPARE(screens.notices.size(), 9);
    QList<int> codes;
    for (const testsupport::ScreenMessage &m : screens.notices)
        codes << m.code;
    QCOMPARE(codes.mid(0, 4), (QList<int>{GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED,
                                         CONTACT_MODEL_DATA_CHANGED}));
    QCOMPARE(codes.mid(4, 2), (QList<int>{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT}));

    // The battery: the screens get the unescaped message as the answer of 30024.
    screens.answers.clear();
    // pushed() sends the note as "a#@b#&c". The screens must get "a$b#c" back, and without the
    // closing "$". The answers were cleared just before, so the count of one belongs to this push.
    handle(R"({"flag":2,"level":"80","note":"a$b#c"})");
    QTRY_COMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().code, int(TRADE_PHONE_ANDROID_LONG_CONNECTION));
    QVERIFY(!screens.answers.first().error);
    QCOMPARE(screens.answers.first().data, QStringList{R"({"flag":2,"level":"80","note":"a$b#c"})"});
}

void PushMessagesTest::unreadableMessagesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // These bytes go to the processor as they stand, not through handle(), so each row carries its
    // own terminator. Here the object is left open: both closing braces are missing.
    QTest::newRow("not JSON") << QByteArray("{\"flag\":8,\"a\":{\"state\":\"3\",\"id\":\"4\"$");
    // The JSON is complete, but the "#" in front of the terminator lacks the second character of
    // its escape.
    QTest::newRow("cut escape") << QByteArray("{\"flag\":8,\"a\":{\"state\":\"3\",\"id\":\"4\"}}#$");
    // The flag at the top level is the string "8", and a numeric flag sits one level down in x.
    // Neither may be taken as the kind, or call 4 would be deleted.
    QTest::newRow("flag no number") << QByteArray(R"({"x":{"flag":8},"flag":"8","a":{"state":"3","id":"4"}}$)");
    QTest::newRow("no flag") << QByteArray(R"({"a":{"state":"3","id":"4"}}$)");
    QTest::newRow("garbage") << QByteArray("\x01\xfe garbage \x7f$");
    // The length is given because a QByteArray built from a plain literal would stop at the zero
    // byte: 1 zero, 37 characters of JSON and the "$" make 39.
    QTest::newRow("a leading zero byte") << QByteArray("\0{\"flag\":8,\"a\":{\"state\":\"3\",\"id\":\"4\"}}$", 39);
    QTest::newRow("a flag of no kind") << QByteArray(R"({"flag":5,"a":{"state":"3","id":"4"}}$)");
}

// Every broken push leaves a trace line and changes nothing.
void PushMessagesTest::unreadableMessagesAreSkipped()
{
    QFETCH(QByteArray, bytes);
    // The trace level is raised so that the skip line is written at all.
    QCOMPARE(SetSysCfgString("SYSTEM", "TRACE", "LEVEL", QStringLiteral("1")), 0);
    QCOMPARE(AppTraceInit("marlo"), 0);
    // A failing check returns from the function early; the guard lowers the trace level on that
    // path too.
    auto quiet = qScopeGuard([] {
        SetSysCfgString("SYSTEM", "TRACE", "LEVEL", QStringLiteral("0"));
        AppTraceInit("marlo");
    });
    // Announces the message before it is written. Qt Test fails the function if it does not come,
    // so the trace line is required here, not merely tolerated.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("pushed message .*skipped")));
    QVERIFY(m_db->exec("insert into calls(_id,number) values(4,'4'),(5,'5')"));
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_LONG_CONNECTION;
    reply.reply = bytes;
    std::unique_ptr<CHandleRecvData> processor(createPushHandler(reply.code));
    processor->handle(false, reply);
    QCOMPARE(joinedRows(m_db->rows("select _id from calls order by _id")), QString("4;5"));
    QVERIFY(m_followUps.isEmpty());
    // A good push after the broken one must still work: 5 is deleted, and 4, which most of the
    // broken messages named, is still there.
    handle(R"({"flag":8,"a":{"state":"3","id":"5"}})");
    QCOMPARE(joinedRows(m_db->rows("select _id from calls order by _id")), QString("4"));
}

void PushMessagesTest::nothingWhileTheConnectionIsOff()
{
    QVERIFY(m_db->exec("insert into calls(_id,number) values(4,'4')"));
    // The message is a valid deletion of call 4, so the switched-off connection is the one reason
    // for the row to stay.
    longConnectionOn = false;
    handle(R"({"flag":8,"a":{"state":"3","id":"4"}})");
    QCOMPARE(joinedRows(m_db->rows("select count(*) from calls")), QString("1"));
    QVERIFY(m_followUps.isEmpty());
}

// Supplies main() with an application object and event loop, which the waiting checks need. The
// moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(PushMessagesTest)
#include "tst_pushmessages.moc"
