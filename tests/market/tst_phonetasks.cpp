// The task manager's jobs on the phone itself with scripted fake workers: uninstalls one at a time
// over USB and one request each over the WLAN, picture pushes the same way, failures kept for a
// retry, and a phone change that ends every running job and reports every queued one failed once.
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "market/downloadlog.h"
#include "market/taskmanager.h"
#include "tasktestsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;
using testsupport::TaskTestEnv;
using testsupport::marketTask;
using testsupport::pictureTask;
using testsupport::selectPhone;
using testsupport::uninstallTask;

namespace {

// Reports 43 when it gets its task and 44 when started, then stays still until the test calls
// finish(). A job thus runs for as long as a test needs it to.
class FakeUninstall : public UninstallWorker
{
public:
    void setUninstallTask(const STUDOWNLOAD &task, const QString &serial) override
    {
        m_task = task;
        this->serial = serial;
        m_task.status = QStringLiteral("43");
        emit signalUninstallStatus(m_task);
    }
    void start() override
    {
        m_task.status = QStringLiteral("44");
        emit signalUninstallStatus(m_task);
    }
    // Just notes the call and sends no result, so the failure report for an aborted job has to
    // come from the manager.
    void abort() override { aborted = true; }
    // The end status, 45 or 42, goes out with the result signal and not with the status signal.
    // The tests see it in the task reports because the manager passes it on.
    void finish(bool ok)
    {
        m_task.status = ok ? QStringLiteral("45") : QStringLiteral("42");
        emit signalUninstallRet(m_task, ok, ok ? QStringLiteral("0") : QStringLiteral("5"));
    }
    QString serial;
    bool aborted = false;

private:
    STUDOWNLOAD m_task;
};

// Reports 31 as soon as it gets its task and nothing on start(), so a started push shows as a
// single status.
class FakePush : public PushWorker
{
public:
    void setTask(const STUDOWNLOAD &task, const QString &localFile, const QString &serial) override
    {
        m_task = task;
        file = localFile;
        Q_UNUSED(serial);
        m_task.status = QStringLiteral("31");
        emit signalPicPushStatus(m_task);
    }
    void start() override {}
    void abort() override { aborted = true; }
    // Hands the local file back with the result; 33 is a finished push, 35 a failed one.
    void finish(bool ok)
    {
        m_task.status = ok ? QStringLiteral("33") : QStringLiteral("35");
        emit signalPicPushReturn(m_task, file, ok ? QStringLiteral("0") : QStringLiteral("5"));
    }
    QString file;
    bool aborted = false;

private:
    STUDOWNLOAD m_task;
};

// Holds its task without reporting anything until the test calls succeed().
class FakeDownload : public DownloadWorker
{
public:
    void setDownloadTask(const STUDOWNLOAD &task) override { m_task = task; }
    void start() override {}
    STUDOWNLOAD task() const override { return m_task; }
    void slotGetAppId(STUDOWNLOAD, bool) override {}
    // Hands on the file first and reports its own end second, so the manager already has the
    // follow-up job when the download goes away.
    void succeed(const QString &file)
    {
        m_task.status = QStringLiteral("24");
        emit signalSetup(m_task, file, 0, STUDECOMPRESSION(), false);
        emit signalDeleteDownThread(m_task.packagename, taskKey(m_task), false);
    }

private:
    STUDOWNLOAD m_task;
};

class FakePicDownload : public PicDownloadWorker
{
public:
    void setTask(const STUDOWNLOAD &task) override { m_task = task; }
    void start() override {}
    STUDOWNLOAD task() const override { return m_task; }
    void slotGetAppId(STUDOWNLOAD, bool) override {}
    // Same order as the app download: the file first, then the end. The file name is passed on
    // unchanged, so a test can use an empty one for a download that brought nothing.
    void succeed(const QString &file)
    {
        m_task.status = QStringLiteral("24");
        emit signalPicPush(m_task, file);
        emit signalDeleteDownThread(taskKey(m_task), false);
    }

private:
    STUDOWNLOAD m_task;
};

// Reports 31 and never a result, so the first install keeps running and a second one has to stay
// queued.
class FakeSetup : public SetupWorker
{
public:
    void setSetupTask(const STUDOWNLOAD &task, const QString &, const QString &, int, const STUDECOMPRESSION &,
                      bool) override
    {
        STUDOWNLOAD started = task;
        started.status = QStringLiteral("31");
        emit signalSetupStatus(started);
    }
    void start() override {}
};

// Records the workers in the order the manager asks for them, so at(0) belongs to the first job
// started. A deleted worker leaves a null pointer in its list, so the list size still tells how
// many were made.
struct Workers
{
    QList<QPointer<FakeUninstall>> uninstalls;
    QList<QPointer<FakePush>> pushes;
    QList<QPointer<FakeDownload>> downloads;
    QList<QPointer<FakePicDownload>> picDownloads;
    QList<QPointer<FakeSetup>> setups;

    // The functions hold this object's address, so it has to stay in place and outlive the manager
    // that calls them.
    TaskWorkerFactory factory()
    {
        TaskWorkerFactory f;
        f.appUninstall = [this] { return add(uninstalls); };
        f.picPush = [this] { return add(pushes); };
        f.appDownload = [this] { return add(downloads); };
        f.picDownload = [this] { return add(picDownloads); };
        f.appSetup = [this] { return add(setups); };
        return f;
    }

    // The list merely watches the new worker and does not own it; the caller of the factory
    // function gets the plain pointer.
    template <class T>
    static T *add(QList<QPointer<T>> &list)
    {
        auto *worker = new T;
        list << worker;
        return worker;
    }
};

// Name and icon are built from the package, so a test can tell that a task took them from the
// phone's list: com.b gives "Name of com.b".
STUAPPDETAILSINFO app(const QString &package)
{
    STUAPPDETAILSINFO info;
    info.packageName = package;
    info.appName = QStringLiteral("Name of ") + package;
    info.iconUrl = QStringLiteral("http://icons/") + package + QStringLiteral(".png");
    return info;
}

// The third argument of a response is a string list whose first string is the JSON text. An empty
// list gives an empty object and does not stop the test.
QJsonObject json(const QVariantList &response)
{
    return QJsonDocument::fromJson(response.at(2).toStringList().value(0).toUtf8()).object();
}

} // namespace

// init() gives each test function its own manager, workers and spies. The test environment is made
// once for the class, and allApps and phoneRooted are globals that init() sets again.
class PhoneTasksTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void usbUninstallsOneAtATime();
    void uninstallTaskFields();
    void failedUninstallIsKeptForARetry();
    void packageWithoutAppDoesNotHoldUpTheQueue();
    void uninstallWithoutPhoneFails();
    void wlanUninstalls();
    void wlanUninstallResult_data();
    void wlanUninstallResult();
    void picturePushesOneAtATime();
    void queuedPushStartsNext_data();
    void queuedPushStartsNext();
    void downloadedPictureIsPushed();
    void downloadedPictureCountsOnce();
    void pushRetry();
    void wlanPush();
    void wlanPushResult_data();
    void wlanPushResult();
    void phoneChangeEndsEveryJobOnce();

private:
    // "name:status" per task report: the package name for uninstalls, the key otherwise.
    QStringList reports() const;
    QList<QVariantList> results() const;

    // Members are destroyed in reverse order: the spies, then the manager, then the workers its
    // factory points into. cleanup() keeps to the same dependency, so new members that watch or
    // serve the manager need a matching place in both.
    std::unique_ptr<TaskTestEnv> m_env;
    std::unique_ptr<Workers> m_workers;
    std::unique_ptr<TaskManager> m_manager;
    std::unique_ptr<QSignalSpy> m_status;
    std::unique_ptr<QSignalSpy> m_responses;
    std::unique_ptr<QSignalSpy> m_requests;
    std::unique_ptr<QSignalSpy> m_refresh;
};

void PhoneTasksTest::initTestCase()
{
    m_env = std::make_unique<TaskTestEnv>();
}

void PhoneTasksTest::init()
{
    m_workers = std::make_unique<Workers>();
    // The workers must exist first, since the factory refers to them. The spies follow before any
    // task is added, so the first report is caught too.
    m_manager = std::make_unique<TaskManager>(m_workers->factory());
    m_status = std::make_unique<QSignalSpy>(m_manager.get(), &TaskManager::signalTaskStatus);
    m_responses = std::make_unique<QSignalSpy>(m_manager.get(), &TaskManager::signalResponseDataReady);
    m_requests = std::make_unique<QSignalSpy>(m_manager.get(), &TaskManager::signalRequestData);
    m_refresh = std::make_unique<QSignalSpy>(m_manager.get(), &TaskManager::signalRefreshSoftList);
    // A plain serial makes this a USB phone; the WLAN tests select an IP address instead.
    selectPhone(QStringLiteral("SER1"));
    phoneRooted = false;
    // The manager takes up uninstalls for packages in this list, so a test that needs another app
    // has to add it here.
    allApps.replace({app("com.a"), app("com.b"), app("com.c")});
}

void PhoneTasksTest::cleanup()
{
    // The spies go before the manager they watch, and the manager before the workers.
    m_refresh.reset();
    m_status.reset();
    m_responses.reset();
    m_requests.reset();
    m_manager.reset();
    m_workers.reset();
    allApps.clear();
}

// Reads the spy without emptying it, so a test that wants just the next step clears m_status
// first.
QStringList PhoneTasksTest::reports() const
{
    QStringList out;
    for (const QVariantList &args : *m_status) {
        const STUDOWNLOAD t = args.at(0).value<STUDOWNLOAD>();
        // Uninstall tasks carry no market id of their own, so the package name tells them apart.
        out << (t.idownloadtype == UNINSTALLAPP ? t.packagename : taskKey(t)) + QLatin1Char(':') + t.status;
    }
    return out;
}

// Other responses come through the same signal; the command code in the second argument picks out
// the job results.
QList<QVariantList> PhoneTasksTest::results() const
{
    QList<QVariantList> out;
    for (const QVariantList &args : *m_responses) {
        if (args.at(1).toInt() == TRADE_PHONE_ANDROID_LONG_CONNECTION)
            out << args;
    }
    return out;
}

void PhoneTasksTest::usbUninstallsOneAtATime()
{
    m_manager->addUninstallTasks({"com.a", "com.b", "com.c"});
    // com.a goes through queued (41), handed to a worker (43) and started (44) before com.b is
    // even queued, because adding to an idle queue starts the job at once.
    QCOMPARE(reports(), QStringList({"com.a:41", "com.a:43", "com.a:44", "com.b:41", "com.c:41"}));
    QCOMPARE(m_workers->uninstalls.size(), 1);
    QCOMPARE(m_workers->uninstalls.at(0)->serial, QStringLiteral("SER1"));

    m_status->clear();
    // The fake sends its result by a direct signal, so the next worker has started by the time
    // finish() returns.
    m_workers->uninstalls.at(0)->finish(true);
    QCOMPARE(reports(), QStringList({"com.a:45", "com.b:43", "com.b:44"}));
    QCOMPARE(m_refresh->size(), 1);
    QCOMPARE(m_refresh->at(0), QVariantList({0, QStringLiteral("com.a")}));
    QCOMPARE(results().size(), 1);
    // Flag 6 goes with uninstalls and 7 with picture pushes; type is 0 over USB and 1 over the
    // WLAN. The versionName key carries the app's name here.
    const QJsonObject done = json(results().at(0));
    QCOMPARE(done.value("packageName").toString(), QStringLiteral("com.a"));
    QCOMPARE(done.value("state").toInt(), 0);
    QCOMPARE(done.value("flag").toInt(), 6);
    QCOMPARE(done.value("success").toInt(), 1);
    QCOMPARE(done.value("type").toInt(), 0);
    QCOMPARE(done.value("versionName").toString(), QStringLiteral("Name of com.a"));

    m_status->clear();
    // A failure frees the place for the next job just as a success does.
    m_workers->uninstalls.at(1)->finish(false);
    QCOMPARE(reports(), QStringList({"com.b:42", "com.c:43", "com.c:44"}));
    QCOMPARE(json(results().at(1)).value("success").toInt(), 0);
    QCOMPARE(m_refresh->size(), 1);   // a failure removes nothing from the lists
    m_workers->uninstalls.at(2)->finish(true);
    // Each of the three jobs got its own worker, and the failed com.b was not tried again by
    // itself.
    QCOMPARE(m_workers->uninstalls.size(), 3);
    QVERIFY(m_manager->uninstallQueue().isEmpty());
    QCOMPARE(m_manager->runningUninstalls(), 0);
    QCOMPARE(m_manager->failedUninstallList(), QStringList{"com.b"});
}

// Looks at the first report, made when the task is queued. Id and market type are -1 and onlyId is
// empty, while name and icon come from the app's entry in the phone's list.
void PhoneTasksTest::uninstallTaskFields()
{
    m_manager->addUninstallTasks({"com.b"});
    const STUDOWNLOAD task = m_status->at(0).at(0).value<STUDOWNLOAD>();
    QCOMPARE(task.softid, QStringLiteral("-1"));
    QCOMPARE(task.iconurl, QStringLiteral("http://icons/com.b.png"));
    QCOMPARE(task.appname, QStringLiteral("Name of com.b"));
    QCOMPARE(task.imarkettype, qint64(-1));
    QCOMPARE(task.idownloadtype, qint64(UNINSTALLAPP));
    QVERIFY(!task.isbig);
    QVERIFY(task.onlyId.isEmpty());
}

void PhoneTasksTest::failedUninstallIsKeptForARetry()
{
    m_manager->addUninstallTasks({"com.a"});
    m_workers->uninstalls.at(0)->finish(false);
    m_status->clear();
    // Asked again while it is failed: nothing, until it is retried.
    m_manager->addUninstallTasks({"com.a"});
    QVERIFY(reports().isEmpty());
    QCOMPARE(m_workers->uninstalls.size(), 1);
    // A retry of something that did not fail does nothing.
    m_manager->slotAppUninstallRetry(uninstallTask("com.b", "42"));
    QVERIFY(reports().isEmpty());

    // The retry takes the package off the failed list and sends it through the whole sequence
    // again, from 41 on.
    m_manager->slotAppUninstallRetry(uninstallTask("com.a", "42"));
    QCOMPARE(reports(), QStringList({"com.a:41", "com.a:43", "com.a:44"}));
    QVERIFY(m_manager->failedUninstallList().isEmpty());

    // A retry while the phone's list does not know the app (a new phone still loading) keeps
    // the task failed instead of queueing it where it could never start.
    m_workers->uninstalls.at(1)->finish(false);
    allApps.replace({app("com.b")});
    m_status->clear();
    m_manager->slotAppUninstallRetry(uninstallTask("com.a", "42"));
    QVERIFY(reports().isEmpty());
    QCOMPARE(m_manager->failedUninstallList(), QStringList{"com.a"});
    QVERIFY(m_manager->uninstallQueue().isEmpty());
}

// com.gone is not in the phone's list: it is dropped without a report, and com.a behind it starts
// as if it were first.
void PhoneTasksTest::packageWithoutAppDoesNotHoldUpTheQueue()
{
    m_manager->addUninstallTasks({"com.gone", "com.a", "com.b"});
    QCOMPARE(reports(), QStringList({"com.a:41", "com.a:43", "com.a:44", "com.b:41"}));
    m_status->clear();
    m_workers->uninstalls.at(0)->finish(true);
    QCOMPARE(reports(), QStringList({"com.a:45", "com.b:43", "com.b:44"}));
}

// An empty serial means no phone is selected. The task is queued (41) and fails straight away (42)
// without a worker, but stays on the failed list for a retry.
void PhoneTasksTest::uninstallWithoutPhoneFails()
{
    selectPhone(QString());
    m_manager->addUninstallTasks({"com.a"});
    QCOMPARE(reports(), QStringList({"com.a:41", "com.a:42"}));
    QVERIFY(m_workers->uninstalls.isEmpty());
    QCOMPARE(m_manager->failedUninstallList(), QStringList{"com.a"});
    QVERIFY(m_manager->uninstallQueue().isEmpty());
}

void PhoneTasksTest::wlanUninstalls()
{
    selectPhone(QStringLiteral("192.168.1.20"));
    // The odd name is put in the phone's list so that it gets past the lookup of known apps and
    // reaches the check made before a request is sent.
    allApps.replace({app("com.a"), app("com.b"), app("-rf x")});
    m_manager->addUninstallTasks({"com.a", "com.b", "-rf x"});
    // Every one at once, one request each; a name the agent cannot take fails here.
    QCOMPARE(reports(), QStringList({"com.a:41", "com.a:44", "com.b:41", "com.b:44", "-rf x:41", "-rf x:44",
                                     "-rf x:42"}));
    // Three tasks but two requests: the refused name went from 44 to 42 without one.
    QCOMPARE(m_requests->size(), 2);
    QCOMPARE(m_requests->at(0), QVariantList({int(TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP), QStringList{"com.a"}}));
    QCOMPARE(m_requests->at(1), QVariantList({int(TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP), QStringList{"com.b"}}));
    QVERIFY(m_workers->uninstalls.isEmpty());
}

// An answer counts when it has exactly one argument that names a running uninstall. Any other is
// dropped without a report or a result, and com.a does not become failed through it.
void PhoneTasksTest::wlanUninstallResult_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<int>("success");   // -1: no result sent

    QTest::newRow("removed") << QStringList{"com.a"} << true << QStringList{"com.a:45"} << 1;
    QTest::newRow("refused, reported once") << QStringList{"com.a"} << false << QStringList{"com.a:42"} << 0;
    QTest::newRow("unknown package") << QStringList{"com.x"} << true << QStringList() << -1;
    QTest::newRow("too many arguments") << QStringList{"com.a", "1"} << true << QStringList() << -1;
}

void PhoneTasksTest::wlanUninstallResult()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    selectPhone(QStringLiteral("192.168.1.20"));
    m_manager->addUninstallTasks({"com.a"});
    // Drops the 41 and 44 of the start, leaving what the answer itself causes.
    m_status->clear();
    m_manager->slotWifiUnInstallResult(args, ok, QStringLiteral("0"));
    QTEST(reports(), "reported");
    QFETCH(int, success);
    QCOMPARE(results().size(), success < 0 ? 0 : 1);
    if (success >= 0) {
        QCOMPARE(json(results().at(0)).value("success").toInt(), success);
        QCOMPARE(json(results().at(0)).value("type").toInt(), 1);
        QCOMPARE(json(results().at(0)).value("flag").toInt(), 6);
    }
    // Over the WLAN the phone's own change message refreshes the lists.
    QVERIFY(m_refresh->isEmpty());
    // A refused uninstall is kept for a retry; the ignored answers and the success leave the
    // failed list empty.
    QCOMPARE(m_manager->failedUninstallList().size(), success == 0 ? 1 : 0);
}

void PhoneTasksTest::picturePushesOneAtATime()
{
    // The file is named after the task's key, which is 2003 followed by the softid: 57 gives
    // 200357.
    const QString first = m_env->home() + QStringLiteral("/download/pictures/200357.jpg");
    const QString second = m_env->home() + QStringLiteral("/download/pictures/200358.jpg");
    m_manager->slotAddToPicPushList(pictureTask("57"), first);
    m_manager->slotAddToPicPushList(pictureTask("58"), second);
    m_manager->slotAddToPicPushList(pictureTask("58"), second);   // queued already
    // The repeated request is reported as 24 again, but the queue below holds the second file
    // once.
    QCOMPARE(reports(), QStringList({"200357:24", "200357:31", "200358:24", "200358:24"}));
    QCOMPARE(m_workers->pushes.size(), 1);
    QCOMPARE(m_workers->pushes.at(0)->file, first);
    // The running push stays at the head of the queue until its result is in, so the queue is not
    // just the waiting files.
    QCOMPARE(m_manager->pushQueue(), QStringList({first, second}));

    m_status->clear();
    m_workers->pushes.at(0)->finish(true);
    QCOMPARE(reports(), QStringList({"200357:33", "200358:31"}));
    // State follows the outcome for a push, 1 when it went through and 0 when it failed. A
    // successful uninstall has state 0, so the two kinds of result must not share this rule.
    QCOMPARE(json(results().at(0)).value("state").toInt(), 1);
    QCOMPARE(json(results().at(0)).value("flag").toInt(), 7);
    QCOMPARE(json(results().at(0)).value("success").toInt(), 1);
    QCOMPARE(m_workers->pushes.at(1)->file, second);

    m_status->clear();
    m_workers->pushes.at(1)->finish(false);
    QCOMPARE(reports(), QStringList({"200358:35"}));
    QCOMPARE(json(results().at(1)).value("state").toInt(), 0);
    QCOMPARE(json(results().at(1)).value("success").toInt(), 0);
    QCOMPARE(m_manager->failedPushList().size(), 1);
    QCOMPARE(m_manager->failedPushList().at(0).localFile, second);
    // A failed push leaves the queue as well and lives on in the failed list with its file, which
    // a retry needs.
    QVERIFY(m_manager->pushQueue().isEmpty());
    QCOMPARE(m_manager->runningPushes(), 0);
}

// The softids put ".jpg" inside the key. "5.jpg8" makes the file 20035.jpg8.jpg; cutting at the
// first ".jpg" would give the key 20035, which no task has, and the second push would not start.
void PhoneTasksTest::queuedPushStartsNext_data()
{
    QTest::addColumn<QString>("softid");
    QTest::newRow("plain") << "58";
    QTest::newRow(".jpg inside the name") << "5.jpg8";
    QTest::newRow("name ending in .jpg") << "58.jpg";
}

void PhoneTasksTest::queuedPushStartsNext()
{
    QFETCH(QString, softid);
    const QString pictures = m_env->home() + QStringLiteral("/download/pictures/");
    const QString second = pictures + QStringLiteral("2003") + softid + QStringLiteral(".jpg");
    m_manager->slotAddToPicPushList(pictureTask("57"), pictures + "200357.jpg");
    m_manager->slotAddToPicPushList(pictureTask(softid), second);
    // Ending the first push has to find the second task from the queue and start it with its
    // unchanged path.
    m_workers->pushes.at(0)->finish(true);
    QCOMPARE(m_workers->pushes.size(), 2);
    QCOMPARE(m_workers->pushes.at(1)->file, second);
}

void PhoneTasksTest::downloadedPictureIsPushed()
{
    m_manager->addDownloadTask(pictureTask("60"));
    QCOMPARE(m_workers->picDownloads.size(), 1);
    const QString file = m_env->home() + QStringLiteral("/download/pictures/200360.jpg");
    // The push starts within this call, with no event loop in between.
    m_workers->picDownloads.at(0)->succeed(file);
    QCOMPARE(m_workers->pushes.size(), 1);
    QCOMPARE(m_workers->pushes.at(0)->file, file);
    // The picture stays known until its push has ended: asking again is dropped.
    m_status->clear();
    m_manager->addDownloadTask(pictureTask("60"));
    QVERIFY(reports().isEmpty());
    m_workers->pushes.at(0)->finish(false);
    // After a failed push the picture may be asked for anew.
    m_manager->addDownloadTask(pictureTask("60"));
    // The second worker belongs to the last request; the one made during the push created none.
    QCOMPARE(m_workers->picDownloads.size(), 2);
}

void PhoneTasksTest::downloadedPictureCountsOnce()
{
    QDir().mkpath(m_env->home() + QStringLiteral("/trace/downlog"));
    // The counter is shared by the whole program and may hold counts of earlier tests, so the
    // difference is what is checked.
    const qint64 countedBefore = downloadCounters[0];
    m_manager->addDownloadTask(pictureTask("61"));
    m_workers->picDownloads.at(0)->succeed(m_env->home() + QStringLiteral("/download/pictures/200361.jpg"));
    m_workers->pushes.at(0)->finish(false);
    STUDOWNLOAD failed = pictureTask("61");
    failed.status = QStringLiteral("35");
    // The retry pushes the file that is already there, so a second push must not count as a second
    // download.
    m_manager->slotPicPushRetry(failed);
    QCOMPARE(m_workers->pushes.size(), 2);
    // A download that handed on no file downloaded nothing.
    m_manager->addDownloadTask(pictureTask("62"));
    m_workers->picDownloads.at(1)->succeed(QString());
    // Picture 61 counts once in spite of two pushes and picture 62 not at all, which makes one in
    // total.
    QCOMPARE(downloadCounters[0], countedBefore + 1);
}

void PhoneTasksTest::pushRetry()
{
    const QString file = m_env->home() + QStringLiteral("/download/pictures/200357.jpg");
    m_manager->slotAddToPicPushList(pictureTask("57"), file);
    m_workers->pushes.at(0)->finish(false);
    m_status->clear();
    STUDOWNLOAD failed = pictureTask("57");
    // The status picks the kind of retry: 35 pushes the kept file again, while 26, used further
    // down, starts a new download.
    failed.status = QStringLiteral("35");
    m_manager->slotPicPushRetry(failed);
    QCOMPARE(reports(), QStringList({"200357:24", "200357:31"}));
    QCOMPARE(m_workers->pushes.at(1)->file, file);
    QVERIFY(m_manager->failedPushList().isEmpty());
    // The retry takes the key again, so the picture cannot be asked for twice while it is pushed;
    // a successful end releases it.
    QVERIFY(m_manager->pictureKeys().contains("200357"));
    m_workers->pushes.at(1)->finish(true);
    QVERIFY(!m_manager->pictureKeys().contains("200357"));

    // A failed download downloads again; a retry of nothing known does nothing.
    m_status->clear();
    STUDOWNLOAD broken = pictureTask("70");
    broken.status = QStringLiteral("26");
    m_manager->slotPicPushRetry(broken);
    QCOMPARE(m_workers->picDownloads.size(), 1);
    // No failed push has the key 200399, so the status 35 alone starts nothing and the count stays
    // at 2.
    failed.softid = QStringLiteral("99");
    m_manager->slotPicPushRetry(failed);
    QCOMPARE(m_workers->pushes.size(), 2);
}

// Over the WLAN the push goes from 24 to 32 without a worker: the whole job is one request, and
// its result comes in through slotWifiPicPushResult.
void PhoneTasksTest::wlanPush()
{
    selectPhone(QStringLiteral("192.168.1.20"));
    const QString file = m_env->home() + QStringLiteral("/download/pictures/200357.jpg");
    m_manager->slotAddToPicPushList(pictureTask("57"), file);
    QCOMPARE(reports(), QStringList({"200357:24", "200357:32"}));
    QCOMPARE(m_requests->size(), 1);
    QCOMPARE(m_requests->at(0).at(0).toInt(), int(TRADE_PHONE_ANDROID_MEDIA_RESUME));
    // The target path on the phone is built from the key. The key is also sent as the last
    // argument, and the result is matched by it.
    QCOMPARE(m_requests->at(0).at(1).toStringList(),
             QStringList({"sdcard/DCIM/200357.jpg", file, "false", "140009", "200357"}));
    QVERIFY(m_workers->pushes.isEmpty());
}

// A result with an unknown key changes nothing: no report, no result, and the push of 200357 is
// not marked failed.
void PhoneTasksTest::wlanPushResult_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<int>("failedKept");

    QTest::newRow("pushed") << "200357" << true << QStringList{"200357:33"} << 0;
    QTest::newRow("failed, reported once") << "200357" << false << QStringList{"200357:35"} << 1;
    QTest::newRow("unknown key") << "200399" << true << QStringList() << 0;
}

void PhoneTasksTest::wlanPushResult()
{
    QFETCH(QString, key);
    QFETCH(bool, ok);
    selectPhone(QStringLiteral("192.168.1.20"));
    const QString file = m_env->home() + QStringLiteral("/download/pictures/200357.jpg");
    m_manager->slotAddToPicPushList(pictureTask("57"), file);
    m_status->clear();
    // The path and the key come from the row while the local file stays that of 200357, so the
    // unknown row shows that a matching file alone is not enough.
    m_manager->slotWifiPicPushResult({"sdcard/DCIM/" + key + ".jpg", file, key}, ok, QStringLiteral("0"));
    QTEST(reports(), "reported");
    QTEST(m_manager->failedPushList().size(), "failedKept");
    QFETCH(QStringList, reported);
    // One result goes with one report, so the ignored row expects none.
    QCOMPARE(results().size(), reported.size());
    if (!reported.isEmpty())
        QCOMPARE(json(results().at(0)).value("type").toInt(), 1);
}

void PhoneTasksTest::phoneChangeEndsEveryJobOnce()
{
    // Running and queued: two uninstalls, two pushes, two installs.
    m_manager->addUninstallTasks({"com.a", "com.b"});
    const QString pictures = m_env->home() + QStringLiteral("/download/pictures/");
    m_manager->slotAddToPicPushList(pictureTask("57"), pictures + "200357.jpg");
    m_manager->slotAddToPicPushList(pictureTask("58"), pictures + "200358.jpg");
    m_manager->addDownloadTask(marketTask("1", "com.one", "u"));
    m_manager->addDownloadTask(marketTask("2", "com.two", "u"));
    // Finished downloads turn into installs. The first takes the one setup worker and the second
    // waits, which gives a running and a queued install.
    m_workers->downloads.at(0)->succeed("/dl/com.one_20001.apk");
    m_workers->downloads.at(1)->succeed("/dl/com.two_20002.apk");
    QCOMPARE(m_workers->setups.size(), 1);
    const QPointer<FakeUninstall> uninstall = m_workers->uninstalls.at(0);
    const QPointer<FakePush> push = m_workers->pushes.at(0);

    m_status->clear();
    m_manager->abortPhoneTasks();
    // The flags are read right after the abort, so the manager may not delete the workers inside
    // that call.
    QVERIFY(uninstall->aborted);
    QVERIFY(push->aborted);
    // Sorted because the order in which the kinds of job are ended is not fixed here.
    QStringList got = reports();
    got.sort();
    // Running and queued jobs get the same single failure: 42 for uninstalls, 35 for pushes and
    // installs. Comparing the full lists also catches a job reported twice.
    QStringList expected{"200357:35", "200358:35", "20001:35", "20002:35", "com.a:42", "com.b:42"};
    expected.sort();
    QCOMPARE(got, expected);
    QCOMPARE(m_manager->runningUninstalls(), 0);
    QCOMPARE(m_manager->runningPushes(), 0);
    QVERIFY(m_manager->installing().isEmpty());

    // A worker that still answers is no longer heard.
    m_status->clear();
    // The manager may have deleted the worker by now, which the QPointer shows as null.
    if (uninstall)
        uninstall->finish(true);
    QVERIFY(reports().isEmpty());
    QVERIFY(m_refresh->isEmpty());

    // Their keys are free again and each can be retried on the next phone.
    QVERIFY(m_manager->appKeys().isEmpty());
    QVERIFY(m_manager->pictureKeys().isEmpty());
    selectPhone(QStringLiteral("SER2"));
    // com.b was still queued and had no worker when the phone changed, yet it can be retried, and
    // its worker gets the new phone's serial.
    m_manager->slotAppUninstallRetry(uninstallTask("com.b", "42"));
    QCOMPARE(reports(), QStringList({"com.b:41", "com.b:43", "com.b:44"}));
    QCOMPARE(m_workers->uninstalls.last()->serial, QStringLiteral("SER2"));
    STUDOWNLOAD failedPush = pictureTask("58");
    failedPush.status = QStringLiteral("35");
    m_manager->slotPicPushRetry(failedPush);
    QCOMPARE(m_workers->pushes.last()->file, pictures + "200358.jpg");
    // Both installs are kept for a retry, the one that was running and the one that was waiting.
    QCOMPARE(m_manager->failedInstallList().size(), 2);
}

QTEST_MAIN(PhoneTasksTest)
#include "tst_phonetasks.moc"
