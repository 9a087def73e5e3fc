// The phone's mirror end to end: with the fake phone agent serving a phone, the contacts and
// messages pages' start-up loads go through the bulk channel and fill the mirror exactly as the
// recorded replies say, the views are made from the constants and the month's figures reach the UI.
#include "fakes/faultyreplies.h"
#include "mirrorphone.h"
#include "mirrortestdb.h"
#include "screenlistener.h"

#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/phonedatarequester.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "processors/bulkprocessors.h"
#include "processors/mirrortables.h"
#include "store/contactdb.h"

#include "bulktestsupport.h"
#include "testsupport.h"
#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace CommandCode;
using testsupport::MirrorTestDb;

namespace {

// One table for each pull code. A name missing here would leave that table out of the comparison
// with the oracle.
const QStringList mirrorTables{"consttypes", "groups", "calls", "data", "contact_star",
                               "threads", "sms", "canonical_addresses"};

// The oracle: the recorded replies fed straight to the processors.
void fillDirectly()
{
    // Relies on the eight pull codes being consecutive, with the raw contacts first and the
    // constants last.
    for (int code = TRADE_PHONE_ANDROID_GET_RAW_CONTACTS; code <= TRADE_PHONE_ANDROID_GET_CONSTANT; ++code) {
        std::unique_ptr<CHandleRecvData> handler(createMirrorHandler(code));
        STUSKTRES item;
        item.code = code;
        item.reply = testsupport::readFixture("mirror/" + tablePullCommand(code) + ".reply");
        // Runs on the calling thread and writes to the database selected at that moment, so the
        // caller must create its MirrorTestDb first. The result isn't looked at here; the test
        // that uses the oracle checks that its tables have rows.
        handler->handle(false, item);
    }
}

} // namespace

class MirrorPullsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesFillTheMirror();
    void failedWriteFailsTheLoad();
    void brokenRefreshKeepsTheTable_data();
    void brokenRefreshKeepsTheTable();

private:
    // True as soon as at least count reports are in the list, false once timeoutMs has passed
    // without them. Reports left by an earlier test count too, so each caller clears m_reports
    // before its first request.
    bool waitForReports(int count, int timeoutMs = 10000);

    FakePhoneAgent m_agent;
    // Guards m_reports, which the load reporter appends to while the test thread polls it.
    QMutex m_reportMutex;
    QList<QPair<int, bool>> m_reports;   // code, failed
};

void MirrorPullsTest::initTestCase()
{
    // Processors, meta types, pacing, agent address and reporter are set before the two managers
    // start, so the first load already finds them in place.
    installBulkProcessors();
    registerSessionMetaTypes();
    setBulkPacing(testsupport::fastBulkPacing());

    QVERIFY(m_agent.listen() != 0);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = m_agent.port();

    // The reporter holds a pointer to this object, so the managers have to be finished before the
    // test object goes away; cleanupTestCase() waits for that.
    CRecvPhoneDataManager::instance()->setLoadReporter([this](int code, bool failed) {
        QMutexLocker lock(&m_reportMutex);
        m_reports << qMakePair(code, failed);
    });
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
}

void MirrorPullsTest::cleanupTestCase()
{
    // Both managers are told to stop before either is waited for, so they wind down side by side;
    // each then has five seconds to end.
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    QVERIFY(CRequestPhoneDataManager::instance()->waitAll(5000));
    QVERIFY(CRecvPhoneDataManager::instance()->waitAll(5000));
}

bool MirrorPullsTest::waitForReports(int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The lock is held just for the look at the list and released before the wait, or the reporter
    // would be blocked in between. qWait() also runs the event loop, so queued signals are
    // delivered meanwhile.
    while (timer.elapsed() < timeoutMs) {
        {
            QMutexLocker lock(&m_reportMutex);
            if (m_reports.size() >= count)
                return true;
        }
        QTest::qWait(5);
    }
    return false;
}

void MirrorPullsTest::pagesFillTheMirror()
{
    // The order matters: the oracle is filled while its own database is the selected one, and
    // creating db afterwards moves the selection, so the pulls through the agent don't touch the
    // expected rows.
    MirrorTestDb expected;
    fillDirectly();

    MirrorTestDb db;   // the selected phone's database from here on
    testsupport::serveMirrorPhone(m_agent);
    testsupport::ScreenListener screens;
    {
        QMutexLocker lock(&m_reportMutex);
        m_reports.clear();
    }
    PhoneDataRequester requester;
    requester.requestStartupLoad(TRADE_VL_REQUEST_CONTACT);   // six loads, labels among them
    requester.requestStartupLoad(TRADE_VL_REQUEST_MESSAGE);   // three loads
    // Six loads and three make nine reports: the eight mirror tables and the labels. Comparing any
    // earlier could catch a table that is still to be filled.
    QVERIFY(waitForReports(9));

    {
        QMutexLocker lock(&m_reportMutex);
        for (const auto &report : m_reports)
            QVERIFY2(!report.second, qPrintable(QStringLiteral("code %1 failed").arg(report.first)));
    }
    for (const QString &table : mirrorTables) {
        const QString select = QStringLiteral("select * from %1 order by rowid").arg(table);
        // Two empty tables would compare equal, so the oracle must have rows before the comparison
        // means anything. Ordering by rowid also compares the order in which rows were stored.
        QVERIFY2(!expected.rows(select).isEmpty(), qPrintable(table));
        QCOMPARE(db.rows(select), expected.rows(select));
    }
    QCOMPARE(db.column("select name from sqlite_master where type = 'view' order by name"),
             expected.column("select name from sqlite_master where type = 'view' order by name"));
    // The fixed number keeps the comparison above from passing when neither database has views.
    QCOMPARE(db.column("select count(*) from sqlite_master where type = 'view'"), QStringList{"11"});

    // The name with quotes, a backslash, "$", "#", emoji and a line break, read back through the views.
    STUTACONTACTDETAIL lee;
    QCOMPARE(g_getContactDetail(db.path(), 5, &lee), 0);
    QCOMPARE(lee.name, QString::fromUtf8("Lee \"Q\" O'Neil \\ $1 #2 \xF0\x9F\x98\x80 \xF0\x9F\x98\x80\nline two"));
    QCOMPARE(db.value("select body from sms where _id = 42"), QString::fromUtf8("cost $5 #1 \xF0\x9F\x98\x80\nbye"));

    // The month's figures after the messages (the phone's messages are of 2023).
    QTRY_VERIFY(!screens.answers.isEmpty());
    QCOMPARE(screens.answers.last().code, int(TRADE_PHONE_ANDROID_FLOW_CALL_SMS));
    QCOMPARE(screens.answers.last().data, (QStringList{"", "", "0", "0条"}));

    // What the agent was asked: one request per table, as the page tables list them.
    for (int code = TRADE_PHONE_ANDROID_GET_RAW_CONTACTS; code <= TRADE_PHONE_ANDROID_GET_CONSTANT; ++code) {
        const QList<FakeAgentMessage> asked = m_agent.messagesFor(tablePullCommand(code));
        // Exactly one message per command: a table asked for by both pages, or asked for again
        // after a failure, would show up here as two.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().raw, "[{\"cmd\":\"" + tablePullCommand(code).toUtf8() + "\"}]$");
    }
}

void MirrorPullsTest::failedWriteFailsTheLoad()
{
    MirrorTestDb db;
    // With this index the second array's repeated _id 1 can't be stored, so the write fails
    // although each array is well-formed and the agent reports the table as done.
    QVERIFY(db.exec("create unique index test_key on sms(_id)"));
    m_agent.clearScripts();
    m_agent.answer("new_getSms", FakeAgentReply::messages({R"([{"_id":1},{"_id":2}])", R"([{"_id":1}])",
                                                           R"({"state":"done"})"}));
    {
        QMutexLocker lock(&m_reportMutex);
        m_reports.clear();
    }
    PhoneDataRequester().requestPhoneData(TRADE_PHONE_ANDROID_GET_SMS, {"new_getSms"});
    QVERIFY(waitForReports(1));
    QMutexLocker lock(&m_reportMutex);
    QCOMPARE(m_reports, (QList<QPair<int, bool>>{{TRADE_PHONE_ANDROID_GET_SMS, true}}));
    // Ids 1 and 2 came in before the duplicate, yet neither may remain: a failed load stores
    // nothing.
    QCOMPARE(db.value("select count(*) from sms"), QString("0"));
}

void MirrorPullsTest::brokenRefreshKeepsTheTable_data()
{
    QTest::addColumn<FakeAgentReply>("reply");
    QList<QByteArray> rows;
    // Each recorded row is turned back into its own compact JSON text, so that the fakes can
    // damage the table at a chosen row.
    for (const QJsonValue &row : QJsonDocument::fromJson(testsupport::mirrorFixtureText("new_getSms")).array())
        rows << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
    QTest::newRow("closed half-way") << FakeAgentReply::raw(fakeagent::halfTable(rows)).thenClose();
    QTest::newRow("flipped byte") << FakeAgentReply::raw(fakeagent::flipByte(rows, 1));
    QTest::newRow("cut row") << FakeAgentReply::raw(fakeagent::cutRow(rows));
    QTest::newRow("stray dollar") << FakeAgentReply::raw(fakeagent::strayDollar(rows));
}

// A second pull of the messages that breaks off or arrives damaged fails its load and leaves the
// messages of the first pull as they were.
void MirrorPullsTest::brokenRefreshKeepsTheTable()
{
    QFETCH(FakeAgentReply, reply);
    MirrorTestDb db;
    // The previous data row left its damaged reply in the agent; without clearing, this row's
    // first pull could get it instead of the recorded messages.
    m_agent.clearScripts();
    testsupport::serveMirrorPhone(m_agent);
    {
        QMutexLocker lock(&m_reportMutex);
        m_reports.clear();
    }
    PhoneDataRequester().requestPhoneData(TRADE_PHONE_ANDROID_GET_SMS, {"new_getSms"});
    QVERIFY(waitForReports(1));
    const QString select = QStringLiteral("select * from sms order by rowid");
    const QList<QStringList> first = db.rows(select);
    QCOMPARE(first.size(), 3);

    // Set after the first load has been reported, so the damage meets the second pull and the
    // table already has rows to lose.
    m_agent.answer("new_getSms", reply);
    PhoneDataRequester().requestPhoneData(TRADE_PHONE_ANDROID_GET_SMS, {"new_getSms"});
    // The list isn't cleared between the pulls, so two reports are awaited and the last one
    // belongs to the damaged pull.
    QVERIFY(waitForReports(2));
    {
        QMutexLocker lock(&m_reportMutex);
        QCOMPARE(m_reports.last(), qMakePair(int(TRADE_PHONE_ANDROID_GET_SMS), true));
    }
    QCOMPARE(db.rows(select), first);
}

QTEST_GUILESS_MAIN(MirrorPullsTest)
#include "tst_mirrorpulls.moc"
