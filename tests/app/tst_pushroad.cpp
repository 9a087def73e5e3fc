// The window with the fake adb and the fake phone agent serving the mirror phone: after the real
// start-up the agent pushes its changes on the long connection, and the mirror, the program-wide
// lists and the screens follow them; a connection dropped in the middle of a message is made
// again and every message counts once.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"

#include "bulktestsupport.h"
#include "mirrorlistsphone.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;
using testsupport::Note;
using testsupport::scalar;

namespace {

// Pushes phone changes through the fake agent's long connection and follows them through the
// program: into the mirror's database, then the program-wide lists, then the notices recorded from
// the window. initTestCase starts the agent and the window, and startupFillsTheLists connects the
// phone, so the later tests need both to have run. Qt Test runs the slots in the order they are
// declared, and they share one agent, one window and one database. A new test must therefore allow
// for rows that earlier ones changed, such as message 90 or the renamed contact 5.
const QString serial = QStringLiteral("0123456789ABCDEF");

} // namespace

class PushRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startupFillsTheLists();
    void arrivingMessage();
    void deletedCall();
    void editedContact();
    void renamedContactNamesItsMessages();
    void batteryAndApps();
    void dropInTheMiddle();

private:
    // A response of true picks the answers to requests, false the notices the program sends by
    // itself. The tests below ask for both kinds.
    QList<Note> notesOf(int code, bool response) const;
    // The mirror's database file carries the phone's serial as its name. The tests query it
    // directly, apart from the lists in memory, so a failure shows which of the two fell behind.
    QString db() const { return sysInfoPaths().dbDir + QLatin1Char('/') + serial; }
    // Declared first and so destroyed last: the environment outlives the agent and the message
    // window below it.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    // Grows from initTestCase on. A test empties it before it acts, so that its waits are not met
    // by notices an earlier test left behind.
    QList<Note> m_notes;
};

// The order of the steps matters. The agent has to listen before its port can be written into the
// program's set-up, and its answers have to be in place before the session starts and begins to
// ask.
void PushRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorListsPhone(m_agent);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    // Unlike a plain session, this one is started with push messages received, as the tests live
    // on them.
    m_window = testsupport::startRoadSession(*m_env, m_proc, testsupport::PushMessages::Received);
    // Recording can begin only once the window exists, so what it sent while starting is not in
    // m_notes.
    testsupport::recordNotes(m_window, this, &m_notes);
}

void PushRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

QList<Note> PushRoadTest::notesOf(int code, bool response) const
{
    return testsupport::notesOf(m_notes, code, response);
}

void PushRoadTest::startupFillsTheLists()
{
    testsupport::connectMirrorPhoneAndCheckLists(*m_env, m_window, m_notes, serial);
}


// Follows one new message through its stages: the row in sms, the count of its conversation, the
// list in memory and the notices to the screens.
void PushRoadTest::arrivingMessage()
{
    // The agent can push only over an open long connection, and the program opens it in its own
    // time after the start-up.
    QTRY_VERIFY_WITH_TIMEOUT(m_agent.pushConnectionCount() >= 1, 10000);
    // The bytes stay UTF-8 from the socket to the parser, whatever the locale's code page.
    QTextCodec *before = QTextCodec::codecForLocale();
    // This code page has one character per byte. Text decoded through the locale's codec would
    // turn each Chinese character of the body into three wrong ones, and the comparison below
    // would fail.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    m_notes.clear();
    // Read before the push, so that the check can ask for exactly one more, whatever the
    // conversation held until then.
    const QString countBefore = scalar(db(), "select message_count from threads where _id = 7");
    // The body holds a '$' on purpose: on the connection that character ends a message, so it must
    // arrive escaped and be restored.
    const QString body = QString::fromUtf8("你好，世界 $ #");
    // In these pushes flag tells the kind: 0 a message, 2 the battery, 6 an app, 7 a contact, 8 a
    // call. For messages, contacts and calls state tells the change: 1 adds, 2 edits, 3 deletes.
    // Apps use the numbers 1 for installed and 0 for removed.
    m_agent.push(FakeAgentReply::message(
        QStringLiteral(R"({"flag":0,"m":{"state":"1","id":"90","thread_id":"7","address":"+86 138-0013-8000",)"
                       R"("date":"1800000000000","read":"0","status":"-1","type":"1","body":"%1","sim":"0"}})").arg(body).toUtf8()));
    // Wait on the message itself: a notice may still be on its way from an earlier refill.
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), "select count(*) from sms where _id = 90"), QString("1"), 10000);
    // Put back only after the row is stored, so that receiving and parsing both ran under the
    // other code page.
    QTextCodec::setCodecForLocale(before);
    QCOMPARE(scalar(db(), "select body from sms where _id = 90"), body);
    QCOMPARE(scalar(db(), "select message_count from threads where _id = 7").toInt(), countBefore.toInt() + 1);
    // The list is filled separately from the table, so it gets its own wait. The macro evaluates
    // the lambda again at each try, which takes a fresh snapshot.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (const STUSMSQUERY &m : allSms.snapshot()) {
            if (m.id == "90")
                return m.body == body;
        }
        return false;
    }(), 20000);
    for (int code : {MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT, SET_UNREAD_SMS_TOTAL_COUNT, SET_DRAFT_SMS_TOTAL_COUNT})
        QTRY_VERIFY2_WITH_TIMEOUT(!notesOf(code, false).isEmpty(), qPrintable(QString::number(code)), 10000);
}

void PushRoadTest::deletedCall()
{
    m_notes.clear();
    // Without this check a phone that had no call 2 would pass the count of 0 below at once.
    QVERIFY(scalar(db(), "select count(*) from calls where _id = 2") == "1");
    m_agent.push(FakeAgentReply::message(R"({"flag":8,"c":{"state":"3","id":"2"}})"));
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), "select count(*) from calls where _id = 2"), QString("0"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT([] {
        for (const STUTACALLLOG &call : allCallLogs.snapshot()) {
            if (call.id == "2")
                return false;
        }
        return true;
    }(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(CALLS_GROUPS_DATA_CHANGED, false).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(CONTACT_MODEL_DATA_CHANGED, false).isEmpty(), 10000);
}

void PushRoadTest::editedContact()
{
    m_notes.clear();
    // Empties the agent's record of commands, so that the waits and first() below see the requests
    // this push causes and not earlier ones.
    m_agent.clearRecord();
    const QString newName = QString::fromUtf8("韩梅梅");
    // The phone's rows of contact 6 after the edit.
    QJsonArray rows;
    // One row of the phone's contact table: mimetype says what the row holds, raw_contact_id whose
    // it is, and data1 carries the name itself.
    QJsonObject name;
    name.insert("_id", 13);
    name.insert("mimetype", "vnd.android.cursor.item/name");
    name.insert("raw_contact_id", 6);
    name.insert("data1", newName);
    rows.append(name);
    // Set before the push. The push names only the contact's id and star, and the program then
    // comes back to ask for the rows.
    m_agent.answer(QStringLiteral("contacts_data"), FakeAgentReply::message(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    m_agent.push(FakeAgentReply::message(R"({"flag":7,"k":{"state":"2","id":"6","starred":"1"}})"));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("contacts_data"), 1, 10000));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("contact_photo"), 1, 10000));
    QCOMPARE(m_agent.messagesFor(QStringLiteral("contacts_data")).first().fields.value("contact_id").toString(), QString("6"));
    // Exactly one: the edit must replace the contact's old entry, not add a second.
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), "select count(*) from v_contacts where contact_id = 6"), QString("1"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (const STUTACONTACTDATA &c : allContacts.snapshot()) {
            if (c.id == "6")
                return c.name == newName;
        }
        return false;
    }(), 10000);
    // The kind's notices in their order (a late notice of an earlier refill may come before them).
    const QList<int> order{GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED,
                           CONTACT_MODEL_DATA_CHANGED};
    // Takes four codes from the first GROUPS_DATA_CHANGED on. If a late CONTACT_MODEL_DATA_CHANGED
    // comes first, the index is 1 and the late one is skipped. Before any GROUPS_DATA_CHANGED has
    // come the result cannot equal the wanted order, so the wait goes on.
    auto contactNotices = [&] {
        QList<int> codes;
        for (const Note &note : m_notes) {
            if (!note.response && order.contains(note.code))
                codes << note.code;
        }
        return codes.mid(codes.indexOf(GROUPS_DATA_CHANGED), 4);
    };
    QTRY_COMPARE_WITH_TIMEOUT(contactNotices(), order, 10000);
    // The photo the agent sent for it is on disk under the contact's id.
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), "select count(*) from contact_icons where _id = 6"), QString("1"), 10000);
    QFile photo(scalar(db(), "select path from contact_icons where _id = 6"));
    QVERIFY2(photo.open(QIODevice::ReadOnly), qPrintable(photo.fileName()));
    // The length is given as 4 + 10 + 2 = 16 bytes. The '$' and '#' among them are picture data
    // and must reach the disk unchanged.
    QCOMPARE(photo.readAll(), QByteArray("\xFF\xD8\xFF\xE0#$JFIF#&$@\xFF\xD9", 16));
}

void PushRoadTest::renamedContactNamesItsMessages()
{
    m_notes.clear();
    m_agent.clearRecord();
    // Lee (5) is renamed and keeps his number: his messages and conversation carry the new name.
    const QString newName = QString::fromUtf8("李 \"Q\" New");
    QJsonArray rows;
    QJsonObject name;
    name.insert("_id", 10);
    name.insert("mimetype", "vnd.android.cursor.item/name");
    name.insert("raw_contact_id", 5);
    name.insert("data1", newName);
    rows.append(name);
    // The same number message 90 came from, which keeps the messages tied to contact 5 after the
    // rename.
    QJsonObject phone;
    phone.insert("_id", 11);
    phone.insert("mimetype", "vnd.android.cursor.item/phone_v2");
    phone.insert("raw_contact_id", 5);
    phone.insert("data1", "+86 138-0013-8000");
    phone.insert("data2", "2");
    rows.append(phone);
    m_agent.answer(QStringLiteral("contacts_data"), FakeAgentReply::message(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    m_agent.push(FakeAgentReply::message(R"({"flag":7,"k":{"state":"2","id":"5","starred":"0"}})"));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("contacts_data"), 1, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), "select name from v_contact_name where contact_id = 5"), newName, 10000);
    // Any message or recipient of contact 5 that still has the old name makes this false and the
    // wait go on. Counting the messages keeps a list without any of his from passing.
    auto namedEverywhere = [&] {
        bool contact = false;
        for (const STUTACONTACTDATA &c : allContacts.snapshot())
            contact = contact || (c.id == "5" && c.name == newName);
        int messages = 0;
        for (const STUSMSQUERY &m : allSms.snapshot()) {
            if (m.contactId == "5" && m.contactName != newName)
                return false;
            messages += m.contactId == "5" ? 1 : 0;
        }
        for (const STUTATHREAD &t : allThreads.snapshot()) {
            for (const STUTARECIPIENT &r : t.recipients) {
                if (r.contactId == "5" && r.name != newName)
                    return false;
            }
        }
        return contact && messages > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(namedEverywhere(), 10000);
    for (int code : {GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED, CONTACT_MODEL_DATA_CHANGED})
        QTRY_VERIFY2(!notesOf(code, false).isEmpty(), qPrintable(QString::number(code)));
}

void PushRoadTest::batteryAndApps()
{
    m_notes.clear();
    const QByteArray batteryText("{\"flag\":2,\"level\":\"57\",\"note\":\"$#\"}");
    m_agent.push(FakeAgentReply::message(batteryText));
    // The battery text arrives as a response under the long connection's own code, not as a
    // notice.
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_LONG_CONNECTION, true).isEmpty(), 10000);
    const Note battery = notesOf(TRADE_PHONE_ANDROID_LONG_CONNECTION, true).first();
    QVERIFY(!battery.error);
    // The screens get the pushed JSON whole, as a single string, with the "$#" in it unescaped
    // again.
    QCOMPARE(battery.data, QStringList{QString::fromUtf8(batteryText)});

    // An app installed on the phone joins the table and the lists; removed, it leaves them.
    const QString package = QStringLiteral("com.example.pushed");
    auto listed = [&] {
        for (const STUAPPDETAILSINFO &app : allApps.snapshot()) {
            if (app.packageName == package)
                return true;
        }
        return false;
    };
    QVERIFY(!listed());
    // The push below carries only the package name, so the program asks for the details. The %1
    // stands in packageName and in appPath, and one arg() fills both.
    m_agent.answer(QStringLiteral("appinfo_query_bypackagename"),
                   FakeAgentReply::message(QStringLiteral(R"({"packageName":"%1","appName":"Pushed","versionName":"1.2",)"
                                                          R"("versionCode":"12","appSize":"1024","appPath":"/data/app/%1.apk",)"
                                                          R"("time":"1700000000","sdcard":false,"move":"true"})")
                                               .arg(package).toUtf8()));
    m_agent.answer(QStringLiteral("app_query_bypackagename"), FakeAgentReply::message(QByteArray("\x89PNG\r\n", 6)));
    m_notes.clear();
    m_agent.push(FakeAgentReply::message(QStringLiteral(R"({"flag":6,"packageName":"%1","state":1})").arg(package).toUtf8()));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("appinfo_query_bypackagename"), 1, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);
    QCOMPARE(scalar(db(), QStringLiteral("select count(*) from apps where packagename = '%1'").arg(package)), QString("1"));
    // The count may come as a notice or as a response; either one will do.
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(LOCAL_SOFT_COUNT, false).isEmpty() || !notesOf(LOCAL_SOFT_COUNT, true).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(MARKET_MODEL_DATA_CHANGED, false).isEmpty(), 20000);

    // Emptied again, so that the last wait of this test needs a notice caused by the removal and
    // not by the installation.
    m_notes.clear();
    m_agent.push(FakeAgentReply::message(QStringLiteral(R"({"flag":6,"packageName":"%1","state":0})").arg(package).toUtf8()));
    QTRY_VERIFY_WITH_TIMEOUT(!listed(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), QStringLiteral("select count(*) from apps where packagename = '%1'").arg(package)),
                              QString("0"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(MARKET_MODEL_DATA_CHANGED, false).isEmpty(), 20000);
}

void PushRoadTest::dropInTheMiddle()
{
    // The program sends long_connection when it makes the connection, so one more than this number
    // shows that it connected again.
    const int connections = m_agent.messagesFor(QStringLiteral("long_connection")).size();
    // The '$' is added after escaping, which leaves it as the only bare one, the end of the
    // message. For id 301 the number becomes "55301".
    auto call = [](int id) {
        return fakeagent::escape(QStringLiteral(R"({"flag":8,"c":{"state":"1","_id":"%1","number":"55%1","type":"1","date":"1","duration":"3"}})")
                                     .arg(id).toUtf8()) + '$';
    };
    // Two whole messages and half of the third in the read that carries the close.
    const QByteArray third = call(303);
    // Sent raw, as the pieces are already escaped and ended. The half of 303 has no '$' and must
    // be dropped with the old connection.
    m_agent.push(FakeAgentReply::raw(call(301) + call(302) + third.left(third.size() / 2)).thenClose());
    QVERIFY(m_agent.waitForCommand(QStringLiteral("long_connection"), connections + 1, 15000));
    // One, not two: the broken connection must be gone and the new one in its place.
    QTRY_VERIFY_WITH_TIMEOUT(m_agent.pushConnectionCount() == 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), "select count(*) from calls where _id in (301,302)"), QString("2"), 10000);
    QCOMPARE(scalar(db(), "select count(*) from calls where _id = 303"), QString("0"));
    // The agent sends the cut one again, then a later one; one arrived before is repeated.
    m_agent.push(FakeAgentReply::raw(third + call(302) + call(304)).split({5, third.size() + 3}));
    // 304 is sent last, so its row is the sign to look at the others.
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db(), "select count(*) from calls where _id = 304"), QString("1"), 10000);
    // The list shows both kinds of mistake: a lost 303 would give "301,302,304", a second 302
    // would give "301,302,302,303,304".
    QCOMPARE(scalar(db(), "select group_concat(_id) from (select _id from calls where _id > 300 order by _id)"),
             QString("301,302,303,304"));
    // Only this test's calls have ids above 300. Listing the repeated 302 twice would make five.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        int found = 0;
        for (const STUTACALLLOG &c : allCallLogs.snapshot())
            found += c.id.toInt() > 300 ? 1 : 0;
        return found == 4;
    }(), 10000);
}

// The Q_OBJECT class stands in this source file, so the generated moc code has to be included
// after it; without it the program does not link.
QTEST_MAIN(PushRoadTest)
#include "tst_pushroad.moc"
