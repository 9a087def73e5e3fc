// The window with the fake adb and the fake phone agent serving the mirror phone, through the real
// pulls and the local-query thread: after start-up the call log, the messages and the
// conversations are in memory with their contacts, the screens heard the refills in order, and
// deletions asked of the phone through the request threads change the mirror and the lists.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/core/appenv.h"
#include "app/core/commandcode.h"
#include "app/core/phonestate.h"
#include "app/core/sessionstate.h"
#include "app/core/syscfg.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "store/cdbquerythread.h"
#include "agent/request/initloadtasks.h"
#include "store/processors/storedatabasehooks.h"

#include "bulktestsupport.h"
#include "mirrorlistsphone.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

// These tests drive the whole window from a plugged-in phone to the lists held in memory. Qt Test
// runs the private slots in their declared order, and the order matters: the start-up test
// connects the phone and fills the lists, the delete test takes messages and a call out of those
// same lists, and the query test needs the phone still connected. Both of the window's signals are
// recorded in m_notes, which the tests wait on and search through notesOf. The delete test also
// reads the mirror database directly, to compare it with the lists.
const QString serial = QStringLiteral("0123456789ABCDEF");

// One signal of the window as it arrived; the two signals share a signature, so one record serves
// both.
struct Note
{
    // True when signalResponseDataReady brought the note, false when signalNotifyUI did. The same
    // code can come through either signal, so the code alone does not tell them apart.
    bool response = false;
    bool error = false;
    int code = 0;
    QStringList data;
};

// Runs sql on a connection of its own and returns the first column of the first row as text. A
// failed open, a failed prepare or an empty result all give a null string, which never equals an
// expected count such as "4", so a broken query cannot pass for a zero.
QString scalar(const QString &path, const QString &sql)
{
    QString out;
    sqlite3 *db = nullptr;
    // Read-only mode creates no file, so a wrong path fails here and does not leave an empty
    // database behind.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        // The statement is still null when the open or the prepare failed; sqlite3_finalize
        // accepts that.
        sqlite3_finalize(stmt);
    }
    // Closed after a failed open too, because SQLite may hand back a handle that still has to be
    // released.
    sqlite3_close(db);
    return out;
}

} // namespace

class CallLogsRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startupFillsTheLists();
    void deletesThroughThePhone();
    void queriesOfThePhone();

private:
    // The recorded notes with this code from one of the two signals, in order of arrival, so
    // first() on the result is the earliest.
    QList<Note> notesOf(int code, bool response) const;
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    QList<Note> m_notes;
};

// The agent has to listen before its port can be written into the session's settings, and those
// settings have to be in place before the session starts.
void CallLogsRoadTest::initTestCase()
{
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorListsPhone(m_agent);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    m_window = testsupport::startRoadSession(*m_env, m_proc);
    // With this object as the context, notes sent from another thread are queued to the test's
    // thread, so m_notes needs no lock. They are delivered only while the event loop turns, which
    // is why the tests wait with the QTRY macros. Signals sent during startRoadSession come before
    // these connections and are not recorded.
    connect(m_window, &MARLO::signalNotifyUI, this,
            [this](bool error, int code, const QStringList &data) { m_notes << Note{false, error, code, data}; });
    connect(m_window, &MARLO::signalResponseDataReady, this,
            [this](bool error, int code, const QStringList &data) { m_notes << Note{true, error, code, data}; });
}

void CallLogsRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

QList<Note> CallLogsRoadTest::notesOf(int code, bool response) const
{
    QList<Note> out;
    for (const Note &note : m_notes) {
        if (note.code == code && note.response == response)
            out << note;
    }
    return out;
}

void CallLogsRoadTest::startupFillsTheLists()
{
    FakeAdb &adb = m_env->adb();
    // The rules are set before the phone is plugged in and the connection is requested, as
    // connecting runs adb commands that need their answers ready.
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({qMakePair(serial, QStringLiteral("device"))})));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\npackage:com.tarna.tmarket\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    // One reply carries the output of three am commands, each closed by its own return-code line:
    // 0 for the service, 1 for the activity, 0 for the broadcast.
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Error: Not found; no service started.\n@@marlo-rc=0\n"
                              "Error: Activity not started\n@@marlo-rc=1\n"
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    // The finish code is accepted from either signal.
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_VL_RESPONSE_ALL_FINISH, false).isEmpty()
                                 || !notesOf(TRADE_VL_RESPONSE_ALL_FINISH, true).isEmpty(), 30000);
    // The finish note is not taken as proof that the lists are filled, so their sizes are awaited
    // separately.
    QTRY_VERIFY_WITH_TIMEOUT(allCallLogs.snapshot().size() == 4 && allSms.snapshot().size() == 9
                                 && allThreads.snapshot().size() == 4, 15000);

    // Every call, message and partner bound to its contact: Lee (5) has "+86 138-0013-8000", which
    // "8613800138000", "+8613800138000" and "86 138 0013 8000" all are; Ann (8), later in the
    // contact list, has it too; "10086" and "+44 20 7946 0000" are nobody's.
    QMap<QString, QString> callOwners;
    // Maps each call's id to its contact's id, or to "=" and the shown name when no contact was
    // found. The "=" keeps a name such as "10086" from being mistaken for a contact id.
    for (const STUTACALLLOG &c : allCallLogs.snapshot())
        callOwners.insert(c.id, c.contactId.isEmpty() ? "=" + c.name : c.contactId);
    QCOMPARE(callOwners, (QMap<QString, QString>{{"1", "5"}, {"2", "=10086"}, {"3", "5"}, {"4", "=+44 20 7946 0000"}}));
    QMap<QString, QString> smsOwners;
    for (const STUSMSQUERY &m : allSms.snapshot())
        smsOwners.insert(m.id, m.contactId.isEmpty() ? "=" + m.contactName : m.contactId);
    QCOMPARE(smsOwners.value("41"), QString("5"));
    QCOMPARE(smsOwners.value("44"), QString("5"));
    QCOMPARE(smsOwners.value("43"), QString("=10086"));
    QStringList partners;
    // Unlike the two maps above, this list keeps the order of the conversations. Several
    // recipients are joined with "|", and a conversation without recipients leaves nothing after
    // the colon, as in "9:".
    for (const STUTATHREAD &t : allThreads.snapshot()) {
        QStringList ids;
        for (const STUTARECIPIENT &r : t.recipients)
            ids << (r.contactId.isEmpty() ? "=" + r.name : r.contactId);
        partners << t.threadId + ':' + ids.join('|');
    }
    QCOMPARE(partners, (QStringList{"7:5", "8:=10086|=+44 20 7946 0000", "9:", "10:=+44 20 7946 0000"}));

    // The refills' notices, each group in its order (they follow the lists' replacement).
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(SET_DRAFT_SMS_TOTAL_COUNT, false).isEmpty()
                                 && !notesOf(SET_SMS_THREAD_TOTAL_COUNT, false).isEmpty()
                                 && !notesOf(CALLS_GROUPS_DATA_CHANGED, false).isEmpty(), 10000);
    // The two pages load side by side, so the call-log refill may come before or after the
    // message refills; each refill's notices keep their order.
    QList<int> notices;
    // Only signalNotifyUI's notes count here; responses would break up the sequence being checked.
    for (const Note &note : m_notes) {
        if (!note.response)
            notices << note.code;
    }
    const int calls = notices.indexOf(CALLS_GROUPS_DATA_CHANGED);
    QVERIFY(calls >= 0);
    // The contact notice has to follow the call notice directly. value() gives 0 when nothing
    // follows, so the comparison fails without reading past the end.
    QCOMPARE(notices.value(calls + 1), int(CONTACT_MODEL_DATA_CHANGED));
    QList<int> messageNotices;
    for (int code : notices) {
        if (QList<int>{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT, SET_UNREAD_SMS_TOTAL_COUNT,
                       SET_DRAFT_SMS_TOTAL_COUNT}.contains(code))
            messageNotices << code;
    }
    // (The session's start empties the message screens first; a later contact refill tells the
    // message screens again, as the messages carry the contacts' names.)
    messageNotices = messageNotices.mid(messageNotices.indexOf(SET_SMS_THREAD_TOTAL_COUNT) - 1, 5);
    // The slice begins one notice before the first thread count, because a refill opens with a
    // model change. With that count at index 2, it takes indexes 1 to 5 and leaves out the earlier
    // emptying notice.
    QCOMPARE(messageNotices, (QList<int>{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT, MSG_MODEL_DATA_CHANGED,
                                         SET_UNREAD_SMS_TOTAL_COUNT, SET_DRAFT_SMS_TOTAL_COUNT}));
    QVERIFY(dataReadyFlags[ReadyCallLogs]);
    QVERIFY(dataReadyFlags[ReadyThreads]);
    QVERIFY(dataReadyFlags[ReadySms]);
}

void CallLogsRoadTest::deletesThroughThePhone()
{
    QVERIFY(hasCurrentDevice());
    // The mirror database is a file named after the phone's serial number.
    const QString db = sysInfoPaths().dbDir + QLatin1Char('/') + serial;
    // Start-up's notes have to go, or the waits below would be met at once and the counts of
    // exactly one would be wrong.
    m_notes.clear();

    // One message of the conversation of five: it keeps four, dated by the newest left.
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_DELETE, {"54"});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_SMS_DELETE, true).isEmpty(), 10000);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("sms_delete"), 1, 1000));
    QVERIFY(!notesOf(TRADE_PHONE_ANDROID_SMS_DELETE, true).first().error);
    QCOMPARE(notesOf(TRADE_PHONE_ANDROID_SMS_DELETE, true).first().data, QStringList{"54"});
    // The draft count is the last notice of a message refill, as start-up checked, so the
    // conversations can be read once it is here.
    QTRY_COMPARE(notesOf(SET_DRAFT_SMS_TOTAL_COUNT, false).size(), 1);
    // Conversation 10 is last in the order that start-up checked.
    const STUTATHREAD ten = allThreads.snapshot().last();
    QCOMPARE(ten.threadId + ':' + ten.count + ':' + ten.date + ':' + ten.body, QString("10:4:1696000003000:m3"));
    QCOMPARE(scalar(db, "select count(*) from sms where thread_id = 10"), QString("4"));

    // The whole conversation 7, then a call.
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, {"7"});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, true).isEmpty(), 10000);
    QVERIFY(!notesOf(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, true).first().error);
    // Compared without waiting, so the lists must already be changed when the response arrives. Of
    // the 9 messages, 54 went first and conversation 7 takes two more, which leaves 6.
    QCOMPARE(allThreads.snapshot().size(), 3);
    QCOMPARE(allSms.snapshot().size(), 6);
    QCOMPARE(scalar(db, "select count(*) from sms where thread_id = 7"), QString("0"));

    m_window->requestData(TRADE_PHONE_ANDROID_CALLLOGS_DELETE, {"3"});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_CALLLOGS_DELETE, true).isEmpty(), 10000);
    QVERIFY(!notesOf(TRADE_PHONE_ANDROID_CALLLOGS_DELETE, true).first().error);
    QCOMPARE(allCallLogs.snapshot().size(), 3);
    QCOMPARE(scalar(db, "select count(*) from calls where _id = 3"), QString("0"));
    QTRY_COMPARE(notesOf(CALLS_GROUPS_DATA_CHANGED, false).size(), 1);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("calllogs_delete"), 1, 1000));
    // Exactly one message shows that the delete was not sent twice.
    QCOMPARE(m_agent.messagesFor(QStringLiteral("calllogs_delete")).size(), 1);
}

// The screens ask the phone itself for its call log, messages and conversations.
void CallLogsRoadTest::queriesOfThePhone()
{
    QVERIFY(hasCurrentDevice());
    // The counts of one below are for this test's requests only.
    m_notes.clear();
    m_window->requestData(TRADE_PHONE_ANDROID_CALLLOGS_QUERY, {});
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_QUERY, {});
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_QUERY_THREADS, {});
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(SET_SMS_THREAD_TOTAL_COUNT, true).size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(SET_DRAFT_SMS_TOTAL_COUNT, true).size(), 1, 10000);
    // The call log is awaited through its store, keyed by id; the message queries are awaited
    // through their count responses.
    QTRY_COMPARE_WITH_TIMEOUT(callLogsById.snapshot().keys(), QStringList{"10"}, 10000);
    QCOMPARE(callLogsById.snapshot().value("10").type, QString("3"));
    QCOMPARE(notesOf(SET_SMS_THREAD_TOTAL_COUNT, true).first().data, QStringList{"1"});
    QCOMPARE(notesOf(SET_UNREAD_SMS_TOTAL_COUNT, true).first().data, QStringList{"1"});
    QCOMPARE(notesOf(SET_DRAFT_SMS_TOTAL_COUNT, true).first().data, QStringList{"1"});
    QCOMPARE(smsById.snapshot().keys(), (QStringList{"1", "2", "3"}));
    QCOMPARE(threadsById.snapshot().keys(), QStringList{"1"});
    // Each of the three requests reached the phone once.
    for (const char *command : {"calllogs_query", "sms_query", "sms_query_threads"})
        QCOMPARE(m_agent.messagesFor(QLatin1String(command)).size(), 1);
}

QTEST_MAIN(CallLogsRoadTest)
#include "tst_calllogsroad.moc"
