// Quitting with workers busy: each way a worker can block (a child process, its event loop, a wait
// only its own stop ends, a pool's task) is cut short and waited for; a worker with a grace period
// may finish on its own first; one that will not stop is named, within the bound.
#include "core/toolprocess.h"
#include "core/workerregistry.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <memory>

#include <errno.h>
#include <signal.h>

namespace {

// How long a waiting worker's tool would run if nothing cut it: longer than any bound below.
const QString longSleep = QStringLiteral("600");
// The bound of the waits: a hang, not a speed limit.
constexpr int hangLimitMs = 60000;

// A shell that says its process id in pidFile, then becomes `sleep seconds`.
QStringList sleeperArguments(const QString &pidFile, const QString &seconds)
{
    return {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1'; exec sleep %2").arg(pidFile, seconds)};
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

qint64 pidIn(const QString &pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

// A worker that runs one tool to its end, like the adb steps.
class ToolWorker : public QThread
{
public:
    ToolWorker(const QString &pidFile, const QString &seconds, int graceMsecs = 0)
        : m_arguments(sleeperArguments(pidFile, seconds))
        , m_tracked(this, QStringLiteral("tool worker"), {}, graceMsecs)
    {
    }
    ToolRun result;

protected:
    void run() override { result = runTool(QStringLiteral("/bin/sh"), m_arguments, 10 * 60 * 1000); }

private:
    QStringList m_arguments;
    TrackedWorker m_tracked;
};

// A worker that waits in its event loop, like a request thread waiting for the agent's answer.
class LoopWorker : public QThread
{
protected:
    void run() override { exec(); }

private:
    TrackedWorker m_tracked{this, QStringLiteral("loop worker")};
};

// A worker whose wait only its own stop ends, like a backup's loop over its flag; with obeys false
// it ignores every request (a worker that will not stop) until the test releases it.
class FlagWorker : public QThread
{
public:
    explicit FlagWorker(bool obeys = true) : m_obeys(obeys) {}
    ~FlagWorker() override
    {
        release();
        wait();
    }
    void stop()
    {
        if (m_obeys)
            release();
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_released = true;
        m_changed.wakeAll();
    }

protected:
    void run() override
    {
        QMutexLocker lock(&m_mutex);
        while (!m_released)
            m_changed.wait(&m_mutex);
    }

private:
    const bool m_obeys;
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_released = false;
    TrackedWorker m_tracked{this, QStringLiteral("flag worker"), [this] { stop(); }};
};

bool waitForFile(const QString &path)
{
    return QTest::qWaitFor([&] { return pidIn(path) > 0; }, hangLimitMs);
}

} // namespace

class WorkerRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { WorkerRegistry::resetForTests(); }
    void cleanupTestCase() { WorkerRegistry::resetForTests(); }
    void busyWorkersEndAtQuit_data();
    void busyWorkersEndAtQuit();
    void graceLetsAWorkerFinish();
    void graceRunsOutThenTheToolIsKilled();
    void workerThatWillNotStopIsNamed();
    void poolTaskToolIsCut();
    void nothingIsCutBeforeTheQuit();

private:
    QTemporaryDir m_dir;
};

void WorkerRegistryTest::busyWorkersEndAtQuit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a child process") << "tool";
    QTest::newRow("its event loop") << "loop";
    QTest::newRow("a wait its stop ends") << "flag";
    QTest::newRow("made and started after the quit") << "after";
    QTest::newRow("made before the quit, started after it") << "late start";
}

void WorkerRegistryTest::busyWorkersEndAtQuit()
{
    QFETCH(QString, kind);
    const QString pidFile = m_dir.filePath(QStringLiteral("pid-%1").arg(QTest::currentDataTag()));
    std::unique_ptr<QThread> worker;
    if (kind == QLatin1String("tool")) {
        worker = std::make_unique<ToolWorker>(pidFile, longSleep);
        worker->start();
        QVERIFY(waitForFile(pidFile));
    } else if (kind == QLatin1String("loop") || kind == QLatin1String("late start")) {
        worker = std::make_unique<LoopWorker>();
        if (kind == QLatin1String("loop"))
            worker->start();
    } else if (kind == QLatin1String("flag")) {
        worker = std::make_unique<FlagWorker>();
        worker->start();
    }
    QVERIFY(kind == QLatin1String("after") || kind == QLatin1String("late start") || worker->isRunning());

    WorkerRegistry::tellAll();
    if (kind == QLatin1String("after"))
        worker = std::make_unique<LoopWorker>();
    if (kind == QLatin1String("after") || kind == QLatin1String("late start"))
        worker->start();

    QCOMPARE(WorkerRegistry::waitAll(hangLimitMs), QStringList());
    QVERIFY(worker->isFinished());
    QVERIFY(WorkerRegistry::running().isEmpty());
    if (kind == QLatin1String("tool")) {
        QVERIFY(!static_cast<ToolWorker *>(worker.get())->result.finished);
        QVERIFY2(!processAlive(pidIn(pidFile)), "the tool was left running");
    }
}

void WorkerRegistryTest::graceLetsAWorkerFinish()
{
    const QString pidFile = m_dir.filePath(QStringLiteral("pid-grace-finish"));
    ToolWorker worker(pidFile, QStringLiteral("0.3"), hangLimitMs);
    worker.start();
    QVERIFY(waitForFile(pidFile));
    WorkerRegistry::tellAll();
    QCOMPARE(WorkerRegistry::waitAll(2 * hangLimitMs), QStringList());
    // Its tool ran to its own end.
    QVERIFY(worker.result.succeeded());
}

void WorkerRegistryTest::graceRunsOutThenTheToolIsKilled()
{
    const QString pidFile = m_dir.filePath(QStringLiteral("pid-grace-kill"));
    ToolWorker worker(pidFile, longSleep, 200);
    worker.start();
    QVERIFY(waitForFile(pidFile));
    WorkerRegistry::tellAll();
    // Not told while its grace lasts.
    QVERIFY(worker.isRunning());
    QVERIFY(processAlive(pidIn(pidFile)));
    QCOMPARE(WorkerRegistry::waitAll(hangLimitMs), QStringList());
    QVERIFY(!worker.result.finished);
    QVERIFY(!processAlive(pidIn(pidFile)));
}

void WorkerRegistryTest::workerThatWillNotStopIsNamed()
{
    FlagWorker stubborn(false);
    LoopWorker obedient;
    stubborn.start();
    obedient.start();
    WorkerRegistry::tellAll();
    QTest::ignoreMessage(QtWarningMsg, "marlo: flag worker did not stop when the program quit");
    QCOMPARE(WorkerRegistry::waitAll(200), QStringList{QStringLiteral("flag worker")});
    QVERIFY(obedient.isFinished());
    QCOMPARE(WorkerRegistry::running(), QStringList{QStringLiteral("flag worker")});
    stubborn.release();
    QVERIFY(stubborn.wait(hangLimitMs));
}

void WorkerRegistryTest::poolTaskToolIsCut()
{
    const QString pidFile = m_dir.filePath(QStringLiteral("pid-pool"));
    const QStringList arguments = sleeperArguments(pidFile, longSleep);
    QFuture<ToolRun> task = QtConcurrent::run([arguments] {
        return runTool(QStringLiteral("/bin/sh"), arguments, 10 * 60 * 1000);
    });
    QVERIFY(waitForFile(pidFile));
    WorkerRegistry::tellAll();
    QCOMPARE(WorkerRegistry::waitAll(hangLimitMs), QStringList());
    QVERIFY(task.isFinished());
    QVERIFY(!task.result().finished);
    QVERIFY(!processAlive(pidIn(pidFile)));
}

void WorkerRegistryTest::nothingIsCutBeforeTheQuit()
{
    // A tool in a listed worker and in a pool's thread each run to their end while nobody quits.
    const QString pidFile = m_dir.filePath(QStringLiteral("pid-no-quit"));
    ToolWorker worker(pidFile, QStringLiteral("0.2"));
    worker.start();
    QFuture<ToolRun> task = QtConcurrent::run([] {
        return runTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2")});
    });
    QVERIFY(worker.wait(hangLimitMs));
    task.waitForFinished();
    QVERIFY(worker.result.succeeded());
    QVERIFY(task.result().succeeded());
    QVERIFY(!WorkerRegistry::quitting());
}

QTEST_GUILESS_MAIN(WorkerRegistryTest)
#include "tst_workerregistry.moc"
