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

// The phone's key, and also the name of its mirror database file: deletesThroughThePhone opens the
// file of this name under dbDir.
const QString serial = QStringLiteral("0123456789ABCDEF");

} // namespace

// Qt Test runs the slots in the order they are declared, and the cases lean on that: one phone
// session goes through all of them, so the deletions count on the lists that startupFillsTheLists
// has filled.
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
    QList<Note> notesOf(int code, bool response) const;
    // Declared ahead of the agent and the message source, so it is destroyed after them.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    // Filled through the pointer given to recordNotes for as long as the session runs. The two
    // later cases clear it first, so that the counts they check come from their own requests.
    QList<Note> m_notes;
};

void CallLogsRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorListsPhone(m_agent);
    // The agent's port is known once it listens, and the session has to be pointed at it before it
    // starts, so this stands between listen() and startRoadSession.
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    m_window = testsupport::startRoadSession(*m_env, m_proc);
    // Recording begins before startupFillsTheLists connects the phone, so the notes of that
    // connection are caught as well.
    testsupport::recordNotes(m_window, this, &m_notes);
}

void CallLogsRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

QList<Note> CallLogsRoadTest::notesOf(int code, bool response) const
{
    return testsupport::notesOf(m_notes, code, response);
}

void CallLogsRoadTest::startupFillsTheLists()
{
    testsupport::connectMirrorPhoneAndCheckLists(*m_env, m_window, m_notes, serial);
}

// A deletion is checked from several sides: its answer carries no error, the lists in memory have
// shrunk, and the rows are counted straight in the mirror database file.
void CallLogsRoadTest::deletesThroughThePhone()
{
    QVERIFY(hasCurrentDevice());
    const QString db = sysInfoPaths().dbDir + QLatin1Char('/') + serial;
    m_notes.clear();

    // One message of the conversation of five: it keeps four, dated by the newest left.
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_DELETE, {"54"});
    // The request is served on another thread, so the answer is polled for while the event loop
    // runs, for ten seconds at most.
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_SMS_DELETE, true).isEmpty(), 10000);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("sms_delete"), 1, 1000));
    QVERIFY(!notesOf(TRADE_PHONE_ANDROID_SMS_DELETE, true).first().error);
    QCOMPARE(notesOf(TRADE_PHONE_ANDROID_SMS_DELETE, true).first().data, QStringList{"54"});
    // The refill note may come after the answer, hence a wait of its own. The list is read below
    // only once this note is in.
    QTRY_COMPARE(notesOf(SET_DRAFT_SMS_TOTAL_COUNT, false).size(), 1);
    const STUTATHREAD ten = allThreads.snapshot().last();
    // Conversation 10 had five messages; without message 54 it counts 4, and its date and body are
    // now those of message m3.
    QCOMPARE(ten.threadId + ':' + ten.count + ':' + ten.date + ':' + ten.body, QString("10:4:1696000003000:m3"));
    QCOMPARE(scalar(db, "select count(*) from sms where thread_id = 10"), QString("4"));

    // The whole conversation 7, then a call.
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, {"7"});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, true).isEmpty(), 10000);
    QVERIFY(!notesOf(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, true).first().error);
    QCOMPARE(allThreads.snapshot().size(), 3);
    QCOMPARE(allSms.snapshot().size(), 6);
    QCOMPARE(scalar(db, "select count(*) from sms where thread_id = 7"), QString("0"));

    m_window->requestData(TRADE_PHONE_ANDROID_CALLLOGS_DELETE, {"3"});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_CALLLOGS_DELETE, true).isEmpty(), 10000);
    QVERIFY(!notesOf(TRADE_PHONE_ANDROID_CALLLOGS_DELETE, true).first().error);
    QCOMPARE(allCallLogs.snapshot().size(), 3);
    QCOMPARE(scalar(db, "select count(*) from calls where _id = 3"), QString("0"));
    // The regrouped calls are announced apart from the answer, so this note is waited for too.
    QTRY_COMPARE(notesOf(CALLS_GROUPS_DATA_CHANGED, false).size(), 1);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("calllogs_delete"), 1, 1000));
    // Exactly one message: the deletion was not sent to the phone twice.
    QCOMPARE(m_agent.messagesFor(QStringLiteral("calllogs_delete")).size(), 1);
}

// The screens ask the phone itself for its call log, messages and conversations.
void CallLogsRoadTest::queriesOfThePhone()
{
    QVERIFY(hasCurrentDevice());
    m_notes.clear();
    // The three requests go out without waiting for one another, so the checks below wait for each
    // result and assume no order between them.
    m_window->requestData(TRADE_PHONE_ANDROID_CALLLOGS_QUERY, {});
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_QUERY, {});
    m_window->requestData(TRADE_PHONE_ANDROID_SMS_QUERY_THREADS, {});
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(SET_SMS_THREAD_TOTAL_COUNT, true).size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(SET_DRAFT_SMS_TOTAL_COUNT, true).size(), 1, 10000);
    // The call log is awaited through the filled map itself and not through a note.
    QTRY_COMPARE_WITH_TIMEOUT(callLogsById.snapshot().keys(), QStringList{"10"}, 10000);
    QCOMPARE(callLogsById.snapshot().value("10").type, QString("3"));
    QCOMPARE(notesOf(SET_SMS_THREAD_TOTAL_COUNT, true).first().data, QStringList{"1"});
    // The unread total has no wait of its own: it must be in by the time the three waits above are
    // over.
    QCOMPARE(notesOf(SET_UNREAD_SMS_TOTAL_COUNT, true).first().data, QStringList{"1"});
    QCOMPARE(notesOf(SET_DRAFT_SMS_TOTAL_COUNT, true).first().data, QStringList{"1"});
    QCOMPARE(smsById.snapshot().keys(), (QStringList{"1", "2", "3"}));
    QCOMPARE(threadsById.snapshot().keys(), QStringList{"1"});
    for (const char *command : {"calllogs_query", "sms_query", "sms_query_threads"})
        QCOMPARE(m_agent.messagesFor(QLatin1String(command)).size(), 1);
}

QTEST_MAIN(CallLogsRoadTest)
#include "tst_calllogsroad.moc"
