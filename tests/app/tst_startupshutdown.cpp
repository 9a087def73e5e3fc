// Start-up and shutdown: the long-lived workers start and stop in their orders and are waited for,
// the whole program runs to the tray's quit and returns 0 with every worker stopped.
#include "agent/request/agentrequestthread.h"
#include "app/appstartup.h"
#include "app/longlivedworkers.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "device/devicemanager.h"
#include "core/phonestate.h"
#include "core/workerregistry.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "screenlistener.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

#include <memory>

namespace {

QStringList &eventLog()
{
    static QStringList log;
    return log;
}

// A long-lived thread that runs until its flag is cleared, like the program's workers.
class FakeWorker : public QThread
{
public:
    explicit FakeWorker(bool obeysStop = true) : m_obeysStop(obeysStop) {}

    void stop()
    {
        QMutexLocker lock(&m_mutex);
        if (m_obeysStop)
            m_running = false;
        m_changed.wakeAll();
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_running = false;
        m_changed.wakeAll();
    }

protected:
    void run() override
    {
        QMutexLocker lock(&m_mutex);
        while (m_running)
            m_changed.wait(&m_mutex);
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_running = true;
    bool m_obeysStop;
};

// A request to the agent like the program's own, sent as it is.
class InFlightRequest : public AgentRequestThread
{
public:
    InFlightRequest() : AgentRequestThread(EventLoop, CarryNothing)
    {
        STUSKTREQ request;
        request.type = 5000;
        request.text = QStringLiteral("{\"cmd\":\"device_info\"}$");
        setRequest(request);
    }
};

LongLivedWorkers::Hooks hooksFor(LongLivedWorkers::Worker which, FakeWorker *worker)
{
    const QString name = LongLivedWorkers::name(which);
    LongLivedWorkers::Hooks hooks;
    hooks.start = [name, worker] {
        eventLog() << QStringLiteral("start ") + name;
        worker->start(QThread::InheritPriority);
    };
    hooks.stop = [name, worker] {
        eventLog() << QStringLiteral("stop ") + name;
        worker->stop();
    };
    hooks.wait = [worker](int msecs) { return worker->wait(QDeadlineTimer(msecs)); };
    return hooks;
}

} // namespace

class StartupShutdownTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void workersStartAndStopInTheirOrders();
    void aWorkerThatDoesNotStopIsReported();
    void runsToTheTrayQuitAndReturnsZero();
    void phoneListingRunsBesideTheStart();
    // Last: the program's workers are singletons that start once per process.
    void realWorkersStopWithinASecond();

private:
    std::vector<std::unique_ptr<FakeWorker>> m_workers;
    void installAll(bool lastObeys = true)
    {
        for (int i = 0; i < LongLivedWorkers::WorkerCount; ++i) {
            const bool obeys = lastObeys || i != LongLivedWorkers::DbQueryThread;
            m_workers.push_back(std::make_unique<FakeWorker>(obeys));
            LongLivedWorkers::install(LongLivedWorkers::Worker(i), hooksFor(LongLivedWorkers::Worker(i),
                                                                            m_workers.back().get()));
        }
    }
};

void StartupShutdownTest::init()
{
    testsupport::failOnQmlErrors();
    eventLog().clear();
}

void StartupShutdownTest::cleanup()
{
    for (auto &worker : m_workers) {
        worker->release();
        worker->wait();
    }
    m_workers.clear();
    LongLivedWorkers::clear();
    // A quit tells every later worker to stop at once: the next test starts afresh.
    WorkerRegistry::resetForTests();
}

void StartupShutdownTest::workersStartAndStopInTheirOrders()
{
    installAll();
    // The push connection is started by the load monitor, not by main.
    m_workers[LongLivedWorkers::LongConnection]->start();
    LongLivedWorkers::startAll();
    const QStringList stillRunning = LongLivedWorkers::stopAll(5000);
    QVERIFY(stillRunning.isEmpty());
    QCOMPARE(eventLog(), (QStringList{
                             "start BusinessMonitor", "start sqliteAdmin", "start CDBQueryThread",
                             "start CRecvPhoneDataManager", "start CRequestPhoneDataManager",
                             "stop sqliteAdmin", "stop APLongConnection", "stop CRequestPhoneDataManager",
                             "stop CRecvPhoneDataManager", "stop BusinessMonitor", "stop CDBQueryThread"}));
    for (auto &worker : m_workers)
        QVERIFY(worker->isFinished());
}

void StartupShutdownTest::aWorkerThatDoesNotStopIsReported()
{
    installAll(false);
    LongLivedWorkers::startAll();
    QCOMPARE(LongLivedWorkers::stopAll(50), QStringList{"CDBQueryThread"});
    QVERIFY(m_workers[LongLivedWorkers::DbAdmin]->isFinished());
    QVERIFY(m_workers[LongLivedWorkers::DbQueryThread]->isRunning());
}

void StartupShutdownTest::runsToTheTrayQuitAndReturnsZero()
{
    testsupport::AppFolder folder;
    MARLO::setApplicationFolder(folder.path());
    installAll();
    shellSeams().startSelfUpdate = [] { eventLog() << QStringLiteral("self-update"); };
    shellSeams().initialDeviceCheck = [] { eventLog() << QStringLiteral("device check"); };
    // A request to the phone's agent still waits for its answer when the user quits.
    FakePhoneAgent agent;
    QVERIFY(agent.listen() != 0);
    agent.silence(QStringLiteral("device_info"));
    std::unique_ptr<InFlightRequest> request = std::make_unique<InFlightRequest>();
    QPointer<MARLO> window;
    QPointer<QQmlEngine> engine;
    // Once the loop runs, the user quits from the tray.
    QTimer::singleShot(0, [&] {
        eventLog() << QStringLiteral("event loop");
        window = MARLO::instance();
        engine = window->mainView()->engine();
        agentPort = agent.port();   // after start-up has read the configured port
        setAgentHost(QStringLiteral("127.0.0.1"));
        request->start();
        if (agent.waitForCommand(QStringLiteral("device_info"), 1, 10000))
            window->trayMenu()->actions().at(2)->trigger();
        else
            QCoreApplication::exit(3);
    });

    const int result = runMarlo(*qApp);
    QCOMPARE(result, 0);
    // The application object is still here: the request thread has ended, the window and its QML
    // engine are gone.
    QVERIFY(request->isFinished());
    QCOMPARE(AgentRequestThread::activeCount(), 0);
    QVERIFY(!window);
    QVERIFY(!engine);
    QVERIFY(!MARLO::existingInstance());
    QCOMPARE(eventLog().mid(5, 3), (QStringList{"self-update", "device check", "event loop"}));
    QCOMPARE(eventLog().size(), 8 + 6);
    QCOMPARE(eventLog().at(8), QStringLiteral("stop sqliteAdmin"));
    for (int i = 0; i < LongLivedWorkers::WorkerCount; ++i) {
        if (i != LongLivedWorkers::LongConnection)
            QVERIFY(m_workers[i]->isFinished());
    }

    // A first run on this home made the data folders, the owner's alone.
    for (const QString &f : {sysInfoPaths().dbDir, sysInfoPaths().tmpDir, sysInfoPaths().traceDir}) {
        QVERIFY2(QFileInfo(f).isDir(), qPrintable(f));
        QCOMPARE(QFileInfo(f).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// The start-up's look at the phones the adb client lists does not hold the start (and so the
// window's first frame): it returns while the client still runs, and the listing reaches the
// screens once the client answers.
void StartupShutdownTest::phoneListingRunsBesideTheStart()
{
    testsupport::PhoneTestEnv env;
    QJsonObject slowListing = testsupport::FakeAdb::rule(
        {QStringLiteral("devices")}, testsupport::FakeAdb::devicesOutput({{QStringLiteral("LISTED1"), QStringLiteral("device")}}));
    slowListing.insert(QStringLiteral("sleepMs"), 1500);
    env.adb().setRules({slowListing});
    testsupport::ScreenListener ui;
    shellSeams().initialDeviceCheck = nullptr;
    installShellSeams();
    QVERIFY(shellSeams().initialDeviceCheck);
    shellSeams().initialDeviceCheck();
    QVERIFY(!DeviceManager::instance()->deviceListJson().contains(QStringLiteral("LISTED1")));
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::withCode(ui.answers, CommandCode::APP_UI_USB_LIST).size(), 1, 15000);
    QVERIFY(testsupport::withCode(ui.answers, CommandCode::APP_UI_USB_LIST).first().data.value(0).contains(
        QStringLiteral("LISTED1")));
    QCOMPARE(env.adb().calls(), QList<QStringList>{{QStringLiteral("devices")}});
}

void StartupShutdownTest::realWorkersStopWithinASecond()
{
    testsupport::AppFolder folder;
    QCOMPARE(setupAppEnvironment(folder.path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    LongLivedWorkers::clear();
    installLongLivedWorkers();
    LongLivedWorkers::startAll();
    QTest::qWait(300);   // every worker is in its idle wait

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(LongLivedWorkers::stopAll(5000), QStringList());
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

QTEST_MAIN(StartupShutdownTest)
#include "tst_startupshutdown.moc"
