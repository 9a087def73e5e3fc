// The task manager's queues and states with scripted fake workers: five downloads of a kind at a
// time, duplicates and unusable names refused, one USB install at a time, WLAN install requests,
// failed installs kept for a retry, local files, data packages, deletions and the operation results.
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "market/downloadlog.h"
#include "market/taskmanager.h"
#include "tasktestsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;
using testsupport::TaskTestEnv;
using testsupport::marketTask;
using testsupport::selectPhone;

namespace {

// A download that moves only when the test says so. fail(), succeed() and a cancel send their
// signals directly, so the manager has reacted by the time the call returns.
class FakeDownload : public DownloadWorker
{
public:
    void setDownloadTask(const STUDOWNLOAD &task) override { m_task = task; }
    void start() override { started = true; }
    STUDOWNLOAD task() const override { return m_task; }
    void slotGetAppId(STUDOWNLOAD task, bool removeFile) override
    {
        // Ignores a cancel meant for another task, as the real picture worker does, so the same
        // cancel may reach several running downloads.
        if (taskKey(task) != taskKey(m_task))
            return;
        m_task.status = QStringLiteral("25");
        emit signalDownStatus(m_task);
        // The end signal comes last in each script: on receiving it the manager frees the place
        // and may start the next download.
        emit signalDeleteDownThread(m_task.packagename, taskKey(m_task), removeFile);
    }
    void fail()
    {
        m_task.status = QStringLiteral("26");
        emit signalDowningStatus(m_task);
        emit signalDeleteDownThread(m_task.packagename, taskKey(m_task), false);
    }
    // Order matters: first the status, then the file for the install, then the end of the worker.
    // By the time the end arrives the manager has already queued the file.
    void succeed(const QString &file)
    {
        m_task.status = QStringLiteral("24");
        emit signalDowningStatus(m_task);
        // Kind 0, an empty unpack record and false describe a file straight from the download,
        // with nothing unpacked yet.
        emit signalSetup(m_task, file, 0, STUDECOMPRESSION(), false);
        emit signalDeleteDownThread(m_task.packagename, taskKey(m_task), false);
    }
    // Lets a test tell a worker that was merely created from one that was set going.
    bool started = false;

private:
    STUDOWNLOAD m_task;
};

// An install whose end the test decides. It keeps all it was given and hands it back in finish(),
// so the manager can find the task again.
class FakeSetup : public SetupWorker
{
public:
    void setSetupTask(const STUDOWNLOAD &task, const QString &file, const QString &serial, int kind,
                      const STUDECOMPRESSION &dec, bool unpacked) override
    {
        m_task = task;
        this->file = file;
        this->serial = serial;
        m_kind = kind;
        m_dec = dec;
        m_unpacked = unpacked;
        m_task.status = QStringLiteral("31");
        // 31 is sent while the task is being set, so the manager must have connected the worker
        // before it calls this.
        emit signalSetupStatus(m_task);
    }
    void start() override {}
    void finish(bool ok, const QString &reason)
    {
        m_task.status = ok ? QStringLiteral("33") : QStringLiteral("35");
        emit signalSetupReturn(m_task, file, reason, m_kind, m_dec, m_unpacked);
    }
    QString file;
    QString serial;

private:
    STUDOWNLOAD m_task;
    int m_kind = 0;
    STUDECOMPRESSION m_dec;
    bool m_unpacked = false;
};

// Sends no status of its own; the manager hears of an unpack only through its result.
class FakeUnpack : public UnpackWorker
{
public:
    void setDecompressionTask(const STUDOWNLOAD &task, const QString &path, int kind) override
    {
        m_task = task;
        m_path = path;
        m_kind = kind;
    }
    void start() override {}
    QString packagePath() const override { return m_path; }
    // The result "0" means unpacked, with the record filled in; dataPackages() uses "1" for a
    // package that cannot be unpacked.
    void finish(const QString &result, const STUDECOMPRESSION &dec)
    {
        emit signalDecompressionReturn(m_task, dec, m_path, m_kind, result);
    }

private:
    STUDOWNLOAD m_task;
    QString m_path;
    int m_kind = 0;
};

struct Workers
{
    // The tests never delete the workers, and a QPointer turns null if one is deleted elsewhere.
    // Entries are never taken out, so at(5) stays the sixth download ever created.
    QList<QPointer<FakeDownload>> downloads;
    QList<QPointer<FakeSetup>> setups;
    QList<QPointer<FakeUnpack>> unpacks;

    // The functions hold this object's address, so it must stay in place and outlive the manager
    // that calls them. Each call adds the new worker to its list before handing it over.
    TaskWorkerFactory factory()
    {
        TaskWorkerFactory f;
        f.appDownload = [this] {
            auto *w = new FakeDownload;
            downloads << w;
            return w;
        };
        f.appSetup = [this] {
            auto *w = new FakeSetup;
            setups << w;
            return w;
        };
        f.decompression = [this] {
            auto *w = new FakeUnpack;
            unpacks << w;
            return w;
        };
        return f;
    }
};

} // namespace

class TaskManagerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fiveDownloadsAtATime();
    void duplicatesRefused();
    void unusableNamesRefused_data();
    void unusableNamesRefused();
    void oneUsbInstallAtATime();
    void installResults_data();
    void installResults();
    void noPhoneFailsAtOnce();
    void wlanInstallRequest();
    void wlanInstallResult_data();
    void wlanInstallResult();
    void localFiles();
    void dataPackages();
    void retries();
    void deletions_data();
    void deletions();
    void cancelRemovesThePackageFile();
    void operationResultText();

private:
    // What the manager reported: "key:status" per task report.
    QStringList reports() const;
    // Picks the answers with one command code, which is argument 1 of the signal; the text list is
    // argument 2.
    QList<QVariantList> responses(int code) const;

    std::unique_ptr<TaskTestEnv> m_env;
    std::unique_ptr<Workers> m_workers;
    std::unique_ptr<TaskManager> m_manager;
    std::unique_ptr<QSignalSpy> m_status;
    std::unique_ptr<QSignalSpy> m_responses;
    std::unique_ptr<QSignalSpy> m_requests;
};

void TaskManagerTest::initTestCase()
{
    m_env = std::make_unique<TaskTestEnv>();
}

// Each test and each row gets a new manager with empty queues. The workers come first because the
// manager needs their factory, and the spies last because they need the manager.
void TaskManagerTest::init()
{
    m_workers = std::make_unique<Workers>();
    m_manager = std::make_unique<TaskManager>(m_workers->factory());
    m_status = std::make_unique<QSignalSpy>(m_manager.get(), &TaskManager::signalTaskStatus);
    m_responses = std::make_unique<QSignalSpy>(m_manager.get(), &TaskManager::signalResponseDataReady);
    m_requests = std::make_unique<QSignalSpy>(m_manager.get(), &TaskManager::signalRequestData);
    // A serial number means a phone on USB; the WLAN tests choose an IP address instead.
    selectPhone(QStringLiteral("SER1"));
    // A global that wlanInstallResult() sets, so it has to be put back for the tests after it.
    phoneRooted = false;
}

// The spies go before the manager they watch, and the manager before the lists its factory writes
// to.
void TaskManagerTest::cleanup()
{
    m_status.reset();
    m_responses.reset();
    m_requests.reset();
    m_manager.reset();
    m_workers.reset();
}

// The key is the market kind followed by the softid, so softid 1 of kind 2000 in status 21 reads
// 20001:21.
QStringList TaskManagerTest::reports() const
{
    QStringList out;
    for (const QVariantList &args : *m_status) {
        const STUDOWNLOAD t = args.at(0).value<STUDOWNLOAD>();
        out << taskKey(t) + QLatin1Char(':') + t.status;
    }
    return out;
}

QList<QVariantList> TaskManagerTest::responses(int code) const
{
    QList<QVariantList> out;
    for (const QVariantList &args : *m_responses) {
        if (args.at(1).toInt() == code)
            out << args;
    }
    return out;
}

void TaskManagerTest::fiveDownloadsAtATime()
{
    for (int i = 1; i <= 7; ++i)
        m_manager->addDownloadTask(marketTask(QString::number(i), QStringLiteral("com.app%1").arg(i), "u"));
    QCOMPARE(m_manager->runningAppDownloads(), 5);
    QCOMPARE(m_manager->waitingAppDownloads().size(), 2);
    // All seven report 21, the two that only wait included, so this status does not say that a
    // download has begun.
    QCOMPARE(reports(), QStringList({"20001:21", "20002:21", "20003:21", "20004:21", "20005:21", "20006:21", "20007:21"}));
    m_status->clear();
    // The first one's failure frees its place within this call, and the sixth starts without the
    // event loop running.
    m_workers->downloads.at(0)->fail();
    // The sixth starts and reports for itself; nothing more is said here.
    QCOMPARE(reports(), QStringList({"20001:26"}));
    QCOMPARE(m_workers->downloads.size(), 6);
    QVERIFY(m_workers->downloads.at(5)->started);
    QCOMPARE(m_workers->downloads.at(5)->task().softid, QStringLiteral("6"));
    // One ended and one started, so the number is back at the limit, with the seventh still
    // waiting.
    QCOMPARE(m_manager->runningAppDownloads(), 5);
    // A failed download keeps its key.
    QVERIFY(m_manager->appKeys().contains(QStringLiteral("20001")));
}

void TaskManagerTest::duplicatesRefused()
{
    const STUDOWNLOAD task = marketTask(QStringLiteral("1"), QStringLiteral("com.a"), "u");
    m_manager->addDownloadTask(task);
    m_manager->addDownloadTask(task);
    QCOMPARE(m_workers->downloads.size(), 1);
    // The second request gets an answer that names the app but creates no worker.
    QCOMPARE(responses(TRADE_PHONE_ANDROID_REPEAT_DWONLOAD).size(), 1);
    QCOMPARE(responses(TRADE_PHONE_ANDROID_REPEAT_DWONLOAD).at(0).at(2).toStringList(), QStringList{task.appname});
    // After a failed install the same app may be asked for again.
    m_workers->downloads.at(0)->succeed(m_env->appDir() + "/com.a_20001.apk");
    // A failed install releases the task's key, and that is what lets the next request through.
    m_workers->setups.at(0)->finish(false, QStringLiteral("5"));
    m_manager->addDownloadTask(task);
    QCOMPARE(m_workers->downloads.size(), 2);
    // The empty task of a bad request and a task of another kind are ignored.
    m_manager->addDownloadTask(STUDOWNLOAD());
    QCOMPARE(m_workers->downloads.size(), 2);
}

// Package and key form the file name, as in com.a_20001.apk, so a slash or .. in either could lead
// out of the app folder.
void TaskManagerTest::unusableNamesRefused_data()
{
    QTest::addColumn<QString>("softid");
    QTest::addColumn<QString>("package");
    QTest::newRow("package ../") << "1" << "../../x";
    QTest::newRow("package with a slash") << "1" << "com.a/../b";
    // Android wants at least two parts in a package name, each starting with a letter; this row
    // and the next break one rule each.
    QTest::newRow("package of one part") << "1" << "game";
    QTest::newRow("package starting with a digit") << "1" << "1com.a";
    QTest::newRow("softid ../") << "../1" << "com.a";
    QTest::newRow("softid with a slash") << "1/2" << "com.a";
    QTest::newRow("softid empty") << "" << "com.a";
}

void TaskManagerTest::unusableNamesRefused()
{
    QFETCH(QString, softid);
    QFETCH(QString, package);
    m_manager->addDownloadTask(marketTask(softid, package, "u"));
    QCOMPARE(m_workers->downloads.size(), 0);
    QCOMPARE(responses(TRADE_PHONE_ANDROID_SOFT_ERROR).size(), 1);
    // The refusal must not leave the key behind, or a later correct request would count as a
    // duplicate.
    QVERIFY(m_manager->appKeys().isEmpty());
}

void TaskManagerTest::oneUsbInstallAtATime()
{
    m_manager->addDownloadTask(marketTask("1", "com.a", "u"));
    m_manager->addDownloadTask(marketTask("2", "com.b", "u"));
    m_status->clear();
    // No file exists at this path: the manager passes it to the USB install without opening it.
    m_workers->downloads.at(0)->succeed("/dl/com.a_20001.apk");
    m_workers->downloads.at(1)->succeed("/dl/com.b_20002.apk");
    // A finished download gives 24 twice, once from the worker and once when the file is queued.
    // Only the first app goes on to 31; the second waits at 24.
    QCOMPARE(reports(), QStringList({"20001:24", "20001:24", "20001:31", "20002:24", "20002:24"}));
    QCOMPARE(m_workers->setups.size(), 1);
    QCOMPARE(m_workers->setups.at(0)->serial, QStringLiteral("SER1"));
    QCOMPARE(m_manager->installing(), QStringList{"/dl/com.a_20001.apk"});
    m_status->clear();
    // Ending the first install starts the second within the same call, which is why 33 and the
    // next 31 appear together.
    m_workers->setups.at(0)->finish(true, QStringLiteral("0"));
    QCOMPARE(reports(), QStringList({"20001:33", "20002:31"}));
    QCOMPARE(m_workers->setups.size(), 2);
    QCOMPARE(m_workers->setups.at(1)->file, QStringLiteral("/dl/com.b_20002.apk"));
    // With the install done the key is free, so the same app may be requested again.
    QVERIFY(!m_manager->appKeys().contains(QStringLiteral("20001")));
}

// The whole text is compared, so the order of the fields and the numbers in place of true and
// false are fixed too.
void TaskManagerTest::installResults_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("installed") << true << "0"
                               << R"({"packageName":"com.a","state":1,"flag":6,"versionName":"App 1","success":1,"errorstr":"0","type":0,"root":0})";
    QTest::newRow("storage") << false << "1"
                             << R"({"packageName":"com.a","state":1,"flag":6,"versionName":"App 1","success":0,"errorstr":"1","type":0,"root":0})";
}

void TaskManagerTest::installResults()
{
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QSignalSpy refresh(m_manager.get(), &TaskManager::signalRefreshSoftList);
    m_manager->addDownloadTask(marketTask("1", "com.a", "u"));
    m_workers->downloads.at(0)->succeed("/dl/com.a_20001.apk");
    m_workers->setups.at(0)->finish(ok, reason);
    // The chained value() calls give an empty text if no answer came, so the row fails on the
    // comparison instead of reading past a list.
    QTEST(responses(TRADE_PHONE_ANDROID_LONG_CONNECTION).value(0).value(2).toStringList().value(0), "text");
    // Only a successful install changes what is on the phone, so only then is the list of apps
    // asked for again.
    QCOMPARE(refresh.size(), ok ? 1 : 0);
    // A failed install moves from the queue to this list, where slotRetry() can find it.
    QCOMPARE(m_manager->failedInstallList().size(), ok ? 0 : 1);
    QVERIFY(m_manager->installQueue().isEmpty());
    QVERIFY(m_manager->installing().isEmpty());
    // The key goes in both rows, unlike after a failed download, which keeps it.
    QVERIFY(m_manager->appKeys().isEmpty());
}

void TaskManagerTest::noPhoneFailsAtOnce()
{
    // An empty serial means that no phone is selected by the time the download ends.
    selectPhone(QString());
    m_manager->addDownloadTask(marketTask("1", "com.a", "u"));
    m_status->clear();
    m_workers->downloads.at(0)->succeed("/dl/com.a_20001.apk");
    // It goes from 24 straight to 35 without 31, as no install worker is ever made.
    QCOMPARE(reports(), QStringList({"20001:24", "20001:24", "20001:35"}));
    QCOMPARE(m_workers->setups.size(), 0);
    QCOMPARE(m_manager->failedInstallList().size(), 1);
    // Nothing was tried on a phone, so no operation result is sent.
    QVERIFY(responses(TRADE_PHONE_ANDROID_LONG_CONNECTION).isEmpty());
}

void TaskManagerTest::wlanInstallRequest()
{
    if (!TaskTestEnv::haveAapt())
        QSKIP("aapt is not installed");
    // The request below carries the version read from the package, so a real one is built with
    // version 31.
    const QString apk = m_env->buildApk(m_env->appDir() + QStringLiteral("/com.small_20001.apk"), "com.small", "31");
    QVERIFY(!apk.isEmpty());
    // The address in place of a serial makes the manager send a request instead of starting an
    // install worker.
    selectPhone(QStringLiteral("192.168.1.20"));
    m_manager->addDownloadTask(marketTask("1", "com.small", "u"));
    m_status->clear();
    m_workers->downloads.at(0)->succeed(apk);
    // A WLAN install goes to 32 at once, without the 31 that the USB worker reports.
    QCOMPARE(reports(), QStringList({"20001:24", "20001:24", "20001:32"}));
    QCOMPARE(m_workers->setups.size(), 0);
    QCOMPARE(m_requests->size(), 1);
    QCOMPARE(m_requests->at(0).at(0).toInt(), int(TRADE_PHONE_ANDROID_WIFI_INSTALL_APP));
    // Package, version, file and key, then a last field that is 0 here. slotWifiInstallResult()
    // gets a list of the same form back.
    QCOMPARE(m_requests->at(0).at(1).toStringList(), QStringList({"com.small", "31", apk, "20001", "0"}));
}

void TaskManagerTest::wlanInstallResult_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("installed") << true << true << "20001:33"
                               << R"({"packageName":"com.a","state":1,"flag":6,"versionName":"App 1","success":1,"errorstr":"ok","type":1,"root":1})";
    QTest::newRow("failed") << true << false << "20001:35"
                            << R"({"packageName":"com.a","state":1,"flag":6,"versionName":"App 1","success":0,"errorstr":"ok","type":1,"root":1})";
    // A result for a task the manager does not know is still passed on, with an empty versionName
    // and no status report.
    QTest::newRow("no such task") << false << true << ""
                                  << R"({"packageName":"com.other","state":1,"flag":6,"versionName":"","success":1,"errorstr":"ok","type":1,"root":1})";
}

void TaskManagerTest::wlanInstallResult()
{
    QFETCH(bool, known);
    QFETCH(bool, ok);
    QFETCH(QString, status);
    // Shows up as root 1 in the expected texts; the USB results above were made with false and say
    // 0.
    phoneRooted = true;
    selectPhone(QStringLiteral("192.168.1.20"));
    m_manager->addDownloadTask(marketTask("1", "com.a", "u"));
    m_workers->downloads.at(0)->succeed("/dl/com.a_20001.apk");
    m_status->clear();
    // The unknown row uses a key that no task has, so nothing in the queue can match it.
    const QStringList args = known ? QStringList{"com.a", "31", "/dl/com.a_20001.apk", "20001", "0"}
                                   : QStringList{"com.other", "1", "/dl/x.apk", "2000999", "0"};
    m_manager->slotWifiInstallResult(args, ok, QStringLiteral("ok"));
    QCOMPARE(reports(), status.isEmpty() ? QStringList() : QStringList{status});
    // The message is handed on as it came, so errorstr is "ok" in the failed row too; success
    // alone tells the outcome.
    QTEST(responses(TRADE_PHONE_ANDROID_LONG_CONNECTION).value(0).value(2).toStringList().value(0), "text");
    QCOMPARE(m_manager->failedInstallList().size(), known && !ok ? 1 : 0);
}

void TaskManagerTest::localFiles()
{
    if (!TaskTestEnv::haveAapt())
        QSKIP("aapt is not installed");
    // The file lies outside the app folder and has a blank in its name, as a user's own file may.
    const QString apk = m_env->buildApk(m_env->home() + QStringLiteral("/mine/small game.apk"), "com.mine");
    QVERIFY(!apk.isEmpty());
    m_manager->installLocalFiles({apk});
    m_manager->installLocalFiles({apk});   // queued already: nothing happens
    QCOMPARE(m_workers->setups.size(), 1);
    // Local files have kind 1 and ids counted from 1, so the first key is 11 and the next 12.
    // There is only one 24, as no download reported before the queue did.
    QCOMPARE(reports(), QStringList({"11:24", "11:31"}));
    m_workers->setups.at(0)->finish(true, QStringLiteral("0"));
    m_status->clear();
    m_manager->installLocalFiles({apk});   // after its install: accepted again, next id
    QCOMPARE(reports(), QStringList({"12:24", "12:31"}));
    // Not a package: 162001, nothing queued.
    const QString junk = m_env->home() + QStringLiteral("/mine/junk.apk");
    TaskTestEnv::write(junk, "not a package");
    m_manager->installLocalFiles({junk});
    QCOMPARE(responses(TRADE_PHONE_ANDROID_SOFT_ERROR).size(), 1);
    // A data package that is being unpacked: 30096 with an empty name.
    const QString tpk = m_env->home() + QStringLiteral("/mine/pack.tpk");
    m_manager->installLocalFiles({tpk});
    m_manager->installLocalFiles({tpk});
    // The second request adds no unpack worker while the first is still busy with the same path.
    QCOMPARE(m_workers->unpacks.size(), 1);
    QCOMPARE(responses(TRADE_PHONE_ANDROID_REPEAT_DWONLOAD).value(0).value(2).toStringList(), QStringList{QString()});
}

void TaskManagerTest::dataPackages()
{
    // A downloaded package: unpacked first (no status of its own), then queued with its record.
    QDir().mkpath(m_env->home() + QStringLiteral("/trace/downlog"));
    // The counters are global and other tests raise them as well, so only the difference is
    // checked.
    const qint64 countedBefore = downloadCounters[0];
    m_manager->addDownloadTask(marketTask("1", "com.big", "u", true));
    m_status->clear();
    m_workers->downloads.at(0)->succeed("/dl/com.big_20001.tpk");
    // Just the worker's own 24 so far; the one for the queue comes after unpacking.
    QCOMPARE(reports(), QStringList({"20001:24"}));
    QCOMPARE(m_workers->unpacks.size(), 1);
    STUDECOMPRESSION dec;
    // The unpack folder carries the package and the key, so two tasks do not share one.
    dec.unpackDir = m_env->appDir() + QStringLiteral("/~com.big_20001");
    dec.apkPath = dec.unpackDir + QStringLiteral("/game.apk");
    dec.dataItems << STUDATAITEM{"d.bin", dec.unpackDir + "/d.bin", "/sdcard/d.bin"};
    // Creates the folder on disk, without which the check that it is gone after the install would
    // prove nothing.
    TaskTestEnv::write(dec.unpackDir + QStringLiteral("/d.bin"), "d");
    m_workers->unpacks.at(0)->finish(QStringLiteral("0"), dec);
    QCOMPARE(m_manager->runningUnpacks(), 0);
    QCOMPARE(m_workers->setups.size(), 1);
    m_workers->setups.at(0)->finish(true, QStringLiteral("0"));
    // One count per downloaded file, though it passed the queue twice.
    QCOMPARE(downloadCounters[0], countedBefore + 1);
    // The unpacked copy is of no use once the app is installed, so the manager removes it.
    QVERIFY(!QFile::exists(dec.unpackDir));

    // A package that cannot be unpacked: 162001, then 35 and kept for a retry.
    m_manager->addDownloadTask(marketTask("2", "com.bad", "u", true));
    m_workers->downloads.at(1)->succeed("/dl/com.bad_20002.tpk");
    m_status->clear();
    // The record is empty because nothing was unpacked; the manager must not queue an install from
    // it.
    m_workers->unpacks.at(1)->finish(QStringLiteral("1"), STUDECOMPRESSION());
    QCOMPARE(responses(TRADE_PHONE_ANDROID_SOFT_ERROR).size(), 1);
    QCOMPARE(reports(), QStringList({"20002:35"}));
    QCOMPARE(m_manager->failedInstallList().size(), 1);
    QVERIFY(m_manager->appKeys().isEmpty());
    // Its retry unpacks the package again.
    STUDOWNLOAD failed = marketTask("2", "com.bad", "u", true);
    // The retry goes by the status in the task it is given: 35 repeats the install side, 26 the
    // download.
    failed.status = QStringLiteral("35");
    m_manager->slotRetry(failed);
    // One for each of the two packages and one for the retry.
    QCOMPARE(m_workers->unpacks.size(), 3);
}

void TaskManagerTest::retries()
{
    // A failed download restarts.
    STUDOWNLOAD task = marketTask("1", "com.a", "u");
    m_manager->addDownloadTask(task);
    m_workers->downloads.at(0)->fail();
    task.status = QStringLiteral("26");
    m_manager->slotRetry(task);
    QCOMPARE(m_workers->downloads.size(), 2);
    // The failed download had kept its key, and restarting it must not enter the key a second
    // time.
    QCOMPARE(m_manager->appKeys(), QStringList{"20001"});
    // A failed install goes back to the queue.
    m_workers->downloads.at(1)->succeed("/dl/com.a_20001.apk");
    m_workers->setups.at(0)->finish(false, QStringLiteral("1"));
    task.status = QStringLiteral("35");
    m_status->clear();
    m_manager->slotRetry(task);
    // No other install is running, so the task is queued with 24 and started with 31 within the
    // same call.
    QCOMPARE(reports(), QStringList({"20001:24", "20001:31"}));
    QCOMPARE(m_workers->setups.at(1)->file, QStringLiteral("/dl/com.a_20001.apk"));
    // Fails once more so that the task is back among the failed installs, where the deletion has
    // to find it.
    m_workers->setups.at(1)->finish(false, QStringLiteral("1"));
    // Deleted meanwhile: the retry does nothing.
    m_manager->slotDelTask({task}, false);
    m_status->clear();
    m_manager->slotRetry(task);
    QVERIFY(reports().isEmpty());
    // Still the two from before: the retry of a deleted task makes no worker.
    QCOMPARE(m_workers->setups.size(), 2);
}

void TaskManagerTest::deletions_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<bool>("removeFiles");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("fileLeft");
    // A waiting task has fetched nothing yet, so a file of that name is left alone even when
    // removal is asked for.
    QTest::newRow("waiting") << "21" << qint64(2000) << true << "25" << true;
    QTest::newRow("downloaded, with its file") << "24" << qint64(2000) << true << "25" << false;
    QTest::newRow("downloaded, file kept") << "24" << qint64(2000) << false << "25" << true;
    QTest::newRow("failed download") << "26" << qint64(2000) << true << "25" << false;
    // A failed install is reported as deleted with 37, while the download states above give 25.
    QTest::newRow("failed install") << "35" << qint64(2000) << true << "37" << false;
    // Kind 1 is a file the user chose, which the manager must not delete even when told to remove
    // files.
    QTest::newRow("failed local install keeps the file") << "35" << qint64(1) << true << "37" << true;
    // A running install cannot be taken back: no report is sent and the file stays.
    QTest::newRow("installing: nothing") << "32" << qint64(2000) << true << "" << true;
}

void TaskManagerTest::deletions()
{
    QFETCH(QString, status);
    QFETCH(qint64, kind);
    QFETCH(bool, removeFiles);
    QFETCH(QString, reported);
    QFETCH(bool, fileLeft);
    STUDOWNLOAD task = marketTask("1", "com.a", "u");
    // The kind is part of the key, so it must be set before the file name is built: kind 1 gives
    // com.a_11.apk, kind 2000 gives com.a_20001.apk.
    task.imarkettype = kind;
    task.status = status;
    const QString file = m_env->appDir() + QLatin1Char('/') + task.packagename + QLatin1Char('_') + taskKey(task)
        + QStringLiteral(".apk");
    TaskTestEnv::write(file, "apk");
    // The manager was never given this task, so it acts on the status passed in and works out the
    // file name itself.
    m_manager->slotDelTask({task}, removeFiles);
    const QStringList got = reports();
    QCOMPARE(got, reported.isEmpty() ? QStringList() : QStringList{taskKey(task) + QLatin1Char(':') + reported});
    QCOMPARE(QFile::exists(file), fileLeft);
    // Rows share the app folder, so a file that was rightly kept is cleared away here.
    QFile::remove(file);
}

void TaskManagerTest::cancelRemovesThePackageFile()
{
    STUDOWNLOAD task = marketTask("1", "com.a", "u", true);
    m_manager->addDownloadTask(task);
    // The last argument of marketTask() makes this a data package, so its file ends in .tpk and
    // not in .apk.
    const QString file = m_env->appDir() + QStringLiteral("/com.a_20001.tpk");
    TaskTestEnv::write(file, "partial");
    task.status = QStringLiteral("23");
    m_status->clear();
    // With status 23 the cancel goes to the running worker, which answers with 25. The fake worker
    // touches no files, so it is the manager that removes the part file.
    m_manager->slotDelTask({task}, true);
    QCOMPARE(reports(), QStringList({"20001:25"}));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(m_manager->runningAppDownloads(), 0);
    QVERIFY(m_manager->appKeys().isEmpty());
}

void TaskManagerTest::operationResultText()
{
    // The quote and the backslash would break the text if they were inserted as they are, and the
    // Chinese characters must come through unchanged. The root field is no argument; it comes from
    // phoneRooted, which init() set to false.
    const QString text = TaskManager::operationResultJson("p\"q", 1, 6, "名\\字", 0, "1", 0).value(0);
    const QString expected = QString::fromUtf8(
        "{\"packageName\":\"p\\\"q\",\"state\":1,\"flag\":6,\"versionName\":\"名\\\\字\",\"success\":0,"
        "\"errorstr\":\"1\",\"type\":0,\"root\":0}");
    QCOMPARE(text, expected);
    // Reading the text back with Qt's parser shows that it is valid JSON and that the escaped name
    // is restored exactly.
    QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().value("versionName").toString(), QStringLiteral("名\\字"));
}

QTEST_GUILESS_MAIN(TaskManagerTest)
#include "tst_taskmanager.moc"
