// The start-up loads' time limit: a page group the phone never finishes is given up once the limit
// has passed, its missing codes count as failed, and the session still reaches 10008 and its push
// connection. 10009 reaches a receiver that calls back into the monitor without a deadlock.
#include "mirrortestdb.h"

#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/businessmonitor.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "bulktestsupport.h"
#include "fakes/fakeagent.h"
#include "screenlistener.h"
#include "processors/bulkprocessors.h"
#include "testsupport.h"

#include <QtTest>

using namespace CommandCode;

class LoadTimeLimitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void silentGroupIsGivenUp();

private:
    FakePhoneAgent m_agent;
    std::atomic<int> m_pushStarts{0};
};

void LoadTimeLimitTest::initTestCase()
{
    installBulkProcessors();
    registerSessionMetaTypes();
    BulkPacing pacing = testsupport::fastBulkPacing();
    pacing.readMs = 60000;        // the silent request would hold its page for a minute
    pacing.pageGroupLimitMs = 1500;
    setBulkPacing(pacing);
    QVERIFY(m_agent.listen() != 0);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = m_agent.port();
    BusinessMonitor *monitor = BusinessMonitor::instance();
    monitor->setPushStarter([this] { ++m_pushStarts; });
    monitor->setLocalQuerySink([](int, const QStringList &) {});
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    monitor->start();
}

void LoadTimeLimitTest::cleanupTestCase()
{
    BusinessMonitor::instance()->stop();
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    QVERIFY(BusinessMonitor::instance()->wait(5000));
    QVERIFY(CRequestPhoneDataManager::instance()->waitAll(5000));
    QVERIFY(CRecvPhoneDataManager::instance()->waitAll(5000));
    if (QThread *task = static_cast<QThread *>(BusinessMonitor::instance()->contactTask()))
        task->wait(5000);
}

void LoadTimeLimitTest::silentGroupIsGivenUp()
{
    testsupport::MirrorTestDb db;
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    m_agent.silence(QStringLiteral("new_getSms"));
    longConnectionOn = false;
    ftpReady = true;
    testsupport::ScreenListener ui;   // collected in this thread, whichever thread answers
    // A receiver of 10009 that asks the monitor at once must not deadlock.
    QList<int> pendingAtInit;
    QMetaObject::Connection probe = connect(
        UiNotifier::instance(), &UiNotifier::signalResponseDataReady, this,
        [&](bool, int code, const QStringList &) {
            if (code == TRADE_VL_RESPONSE_ALL_INIT)
                pendingAtInit = BusinessMonitor::instance()->pendingCodes(TRADE_VL_REQUEST_MESSAGE);
        },
        Qt::DirectConnection);

    QElapsedTimer timer;
    timer.start();
    BusinessMonitor::instance()->startLoads();
    disconnect(probe);
    QVERIFY(!pendingAtInit.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!testsupport::withCode(ui.answers, TRADE_VL_RESPONSE_ALL_FINISH).isEmpty(), 10000);
    QVERIFY(timer.elapsed() >= 1500);   // not before the limit
    QVERIFY(BusinessMonitor::instance()->failedCodes(TRADE_VL_REQUEST_MESSAGE).contains(TRADE_PHONE_ANDROID_GET_SMS));
    QVERIFY(BusinessMonitor::instance()->failedCodes(TRADE_VL_REQUEST_MAINUI).isEmpty());
    QVERIFY(longConnectionOn.load());
    QTRY_COMPARE(m_pushStarts.load(), 1);
    QCOMPARE(testsupport::withCode(ui.answers, TRADE_VL_REQUEST_MAINUI).size(), 5);   // the given-up group reports its step too
    BusinessMonitor::instance()->reset();
}

QTEST_GUILESS_MAIN(LoadTimeLimitTest)
#include "tst_loadtimelimit.moc"
