// The task manager's three workers against real parts: the download over HTTP from the fake web
// service (resume, redirects, error statuses, cuts, silence, downlist.txt), the install and the
// data pushes through the fake adb as Debian's adb prints them, and the unpacking of data packages
// with Debian's unzip, hostile ones included.
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "fakes/fakewebservice.h"
#include "market/taskmanager.h"
#include "market/taskworkers.h"
#include "tasktestsupport.h"

#include <QSignalSpy>
#include <QtTest>

using testsupport::FakeAdb;
using testsupport::TaskTestEnv;
using testsupport::getRoute;
using testsupport::marketTask;
using testsupport::patternBytes;

namespace {

// The constant is an int, and the largest product built from it here, 5 * MiB = 5242880, is far
// below the int limit. Comparisons with file sizes cast it to qint64, because QCOMPARE wants the
// same type on both sides.
constexpr int MiB = 1024 * 1024;

using Entries = QList<QPair<QString, QByteArray>>;
using SizedEntries = QList<TaskTestEnv::SizedEntry>;

// Collects what one AppDownload signals between its start and its end, so that a test can check
// the whole run afterwards instead of handling signals itself.
struct DownloadRun
{
    // Two signals append here, so the list shows their common order: a good run reads 23, 24 and a
    // failed one 23, 26.
    QStringList statuses;
    // Stays empty unless signalSetup fires, which is how the failure rows see that no install was
    // asked for.
    QString setupFile;
    QList<int> percents;
    // Remains false when the wait runs out of time, so a test can tell a stuck worker from one
    // that failed properly.
    bool ended = false;
};

// Runs one download to its end or to the time limit. The lambdas hold a reference to run, and run
// is declared before the worker, so it outlives the worker and a late signal still finds it.
DownloadRun runDownload(const STUDOWNLOAD &task, int timeoutMs = 20000)
{
    DownloadRun run;
    AppDownload worker;
    // All connections are made before start(), since a status emitted while the worker starts
    // would otherwise be lost.
    QObject::connect(&worker, &DownloadWorker::signalDowningStatus, [&](STUDOWNLOAD t) { run.statuses << t.status; });
    QObject::connect(&worker, &DownloadWorker::signalDownStatus, [&](STUDOWNLOAD t) { run.statuses << t.status; });
    QObject::connect(&worker, &DownloadWorker::signalSetup,
                     [&](STUDOWNLOAD, QString file, int, STUDECOMPRESSION, bool) { run.setupFile = file; });
    QObject::connect(&worker, &DownloadWorker::signalDownProcess,
                     [&](QString, int percent, QString, QString) { run.percents << percent; });
    QObject::connect(&worker, &DownloadWorker::signalDeleteDownThread, [&] { run.ended = true; });
    worker.setDownloadTask(task);
    worker.start();
    // The wait keeps the event loop turning, which the worker's network traffic and the fake
    // service in this process need. Its result is dropped here; run.ended carries the same answer
    // to the caller.
    QTest::qWaitFor([&] { return run.ended; }, timeoutMs);
    return run;
}

} // namespace

// QTest columns need a metatype. Qt registers a QList of a type by itself once the element type is
// declared, so this line is what makes the SizedEntries column work. The macro must stand outside
// any namespace.
Q_DECLARE_METATYPE(TaskTestEnv::SizedEntry)

class TaskWorkersTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, while init() runs again before each test function and each
    // data row.
    void initTestCase();
    void init();

    void downloads_data();
    void downloads();
    void resumeAfterACut_data();
    void resumeAfterACut();
    void redirectIsFollowed();
    void olderFileOfTheNameIsNoStart_data();
    void olderFileOfTheNameIsNoStart();
    void cancelKeepsNoLine();
    void downListLines();

    void installs_data();
    void installs();
    void dataPackagePushes_data();
    void dataPackagePushes();

    void unpackFolder_data();
    void unpackFolder();
    void unpacksAPackage();
    void hostilePackages_data();
    void hostilePackages();
    void unpackSizeRefusal_data();
    void unpackSizeRefusal();
    void listedSizes_data();
    void listedSizes();
    void oversizedPackages_data();
    void oversizedPackages();
    void oversizedPackageTipSaysWhy();
    void manifestRules_data();
    void manifestRules();

    void dataPackageRoad_data();
    void dataPackageRoad();

private:
    // Built in initTestCase() and not in a constructor, and shared by all tests. It is declared
    // before the web service, so it is destroyed after it.
    std::unique_ptr<TaskTestEnv> m_env;
    FakeWebService m_web;
    // The order of the two arg() calls matters. The path goes in last, so escapes such as "%28" in
    // "/a%281%29.apk" are not taken for place markers by a later arg().
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_web.port()).arg(path);
    }
};

// Sets up what all tests share. The timeouts are global values and stay shortened for the whole
// run, so rows that wait for a silent server or a hung adb end quickly.
void TaskWorkersTest::initTestCase()
{
    m_env = std::make_unique<TaskTestEnv>();
    // The port is known only after listen(), and url() builds its addresses from it, so this comes
    // before any test asks for one.
    QVERIFY(m_web.listen() != 0);
    taskTimeouts().downloadStallMs = 400;
    // Must stay well below the 5000 that the "hung adb" row hands to the fake, or that install
    // would finish instead of being given up.
    taskTimeouts().installMs = 1500;
    taskTimeouts().pushMs = 1500;
    taskTimeouts().unzipMs = 5000;
}

// Gives each row an empty download folder, no remembered downloads, and no recorded requests or
// adb calls. The fake adb's rules, the settings and the current device are not reset, so a test
// that depends on them sets them itself.
void TaskWorkersTest::init()
{
    m_web.clearRoutes();
    m_web.clearRequests();
    QDir(m_env->appDir()).removeRecursively();
    QDir().mkpath(m_env->appDir());
    // A line left by an earlier failed download would make the next one with the same id ask for a
    // resume instead of starting at byte 0.
    QFile::remove(m_env->downList());
    m_env->adb->clearCalls();
}

// In cutAfter and silentAfter, -1 switches the behaviour off. A cut closes the transfer after that
// many bytes; silence keeps it open without sending more, so the stall timeout has to end it.
void TaskWorkersTest::downloads_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<int>("silentAfter");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kept");   // bytes a failed download leaves for its retry; -1: no file at all

    // The last value is not read for a good row, because downloads() fetches "kept" in its failure
    // branch alone.
    QTest::newRow("200 whole file") << 200 << -1 << -1 << false << true << 3 * MiB;
    QTest::newRow("404 error page") << 404 << -1 << -1 << false << false << -1;
    QTest::newRow("500 error page") << 500 << -1 << -1 << false << false << -1;
    // The first MiB arrived under a good status, so it is kept as the start for a retry. The error
    // rows and the unanswered one keep nothing.
    QTest::newRow("cut at 1 MiB") << 200 << MiB << -1 << false << false << MiB;
    QTest::newRow("silent after 1 MiB") << 200 << -1 << MiB << false << false << MiB;
    QTest::newRow("no answer at all") << 200 << -1 << -1 << true << false << -1;
}

// Runs one row against one route and checks the request that was sent, the statuses, the file on
// disk and the line in downlist.txt.
void TaskWorkersTest::downloads()
{
    QFETCH(int, status);
    QFETCH(int, cutAfter);
    QFETCH(int, silentAfter);
    QFETCH(bool, silent);
    QFETCH(bool, ok);
    const QByteArray body = status == 200 ? patternBytes(3 * MiB) : QByteArray("<html>not found</html>");
    FakeWebRoute route = getRoute("/a%281%29.apk", body);
    // The task's address holds the escaped form, but the fake service matches and reports the
    // decoded path, so the route is renamed to "/a(1).apk".
    route.path = "/a(1).apk";
    route.status = status;
    route.cutAfter = cutAfter;
    route.silentAfter = silentAfter;
    route.silent = silent;
    m_web.addRoute(route);

    const STUDOWNLOAD task = marketTask(QStringLiteral("345"), QStringLiteral("com.game"), url("/a%281%29.apk"));
    const DownloadRun run = runDownload(task);
    QVERIFY(run.ended);
    // A first download sends a Range too, open-ended from 0. Using value(0) gives an empty request
    // when none came in, so the comparison fails instead of crashing the test.
    QCOMPARE(m_web.requests().value(0).header("Range"), QByteArray("bytes=0-"));
    QCOMPARE(m_web.requests().value(0).path(), QByteArray("/a(1).apk"));
    // The name comes from the task and not from the address: package name, underscore, then "2000"
    // followed by the soft id, here 345, giving 2000345. The same joined number is the key in
    // downlist.txt.
    const QString file = m_env->appDir() + QStringLiteral("/com.game_2000345.apk");
    if (ok) {
        // 23 marks the start and 24 the finished download; the failure branch expects 26 in place
        // of 24.
        QCOMPARE(run.statuses, QStringList({"23", "24"}));
        QCOMPARE(run.setupFile, file);
        QCOMPARE(TaskTestEnv::readAll(file), body);
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so this
        // demands that no one but the owner has rights on the file.
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(run.percents.last(), 100);
        // Success leaves no list file behind, since only unfinished downloads are remembered
        // there.
        QVERIFY(!QFile::exists(m_env->downList()));
    } else {
        QCOMPARE(run.statuses, QStringList({"23", "26"}));
        QVERIFY(run.setupFile.isEmpty());
        // An error page is never written, and a download that got no good answer leaves no file;
        // one line remembers the task.
        QFETCH(int, kept);
        QCOMPARE(QFile::exists(file), kept >= 0);
        if (kept >= 0)
            QCOMPARE(QFileInfo(file).size(), qint64(kept));
        QCOMPARE(TaskTestEnv::readAll(m_env->downList()).count('\n'), 1);
    }
}

// The two rows differ in how the server answers the second request: with the rest of the file, or
// with the whole file although a range was asked for.
void TaskWorkersTest::resumeAfterACut_data()
{
    QTest::addColumn<bool>("serverRanges");
    QTest::newRow("206 from the file's end") << true;
    QTest::newRow("200 starts the file again") << false;
}

// Downloads the same task twice. The first run is cut and leaves a partial file and a line with
// the total size; the second run must combine the two into a resume.
void TaskWorkersTest::resumeAfterACut()
{
    QFETCH(bool, serverRanges);
    const QByteArray body = patternBytes(5 * MiB);
    FakeWebRoute cut = getRoute("/big.apk", body);
    cut.cutAfter = MiB;
    m_web.addRoute(cut);
    const STUDOWNLOAD task = marketTask(QStringLiteral("7"), QStringLiteral("com.big"), url("/big.apk"));
    DownloadRun first = runDownload(task);
    QCOMPARE(first.statuses.last(), QStringLiteral("26"));
    const QString file = m_env->appDir() + QStringLiteral("/com.big_20007.apk");
    QCOMPARE(QFileInfo(file).size(), qint64(MiB));
    // The total is the full 5 * 1048576 bytes and not the 1048576 received. The retry needs it to
    // form the end of its range.
    QCOMPARE(downListTotalSize(m_env->downList(), QStringLiteral("20007")), QStringLiteral("5242880"));

    FakeWebRoute whole = getRoute("/big.apk", body);
    // With false the service ignores the Range header and sends all 5 MiB under status 200.
    whole.ranges = serverRanges;
    m_web.addRoute(whole);
    m_web.clearRequests();
    const DownloadRun second = runDownload(task);
    QCOMPARE(second.statuses, QStringList({"23", "24"}));
    // The start is the size of the kept file and the end is the remembered total. Positions count
    // from 0, so the last byte is 5242879; HTTP lets a server cut a range end beyond that to the
    // end of the file.
    QCOMPARE(m_web.requests().value(0).header("Range"), QByteArray("bytes=1048576-5242880"));
    // After a 206 the progress counts the bytes already on disk, so the first report is 1 of 5
    // MiB, or 20 percent. After a 200 the count begins again, so this value is not expected.
    if (serverRanges)
        QCOMPARE(second.percents.value(0), 20);
    // For the 200 row this shows that the kept part was dropped: appending the full answer to it
    // would give 6 MiB.
    QCOMPARE(TaskTestEnv::readAll(file), body);
    // An empty string means there is no line for the id, so the finished task is no longer
    // remembered.
    QCOMPARE(downListTotalSize(m_env->downList(), QStringLiteral("20007")), QString());
}

// A file of the same name from before is no start of a fresh download: a good answer replaces
// it, a failed one leaves nothing that a retry could resume from.
void TaskWorkersTest::olderFileOfTheNameIsNoStart_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("200") << 200;
    QTest::newRow("404") << 404;
}

// The old file has no line in downlist.txt, because init() removed the list. That missing line,
// and not a missing file, is what makes the worker begin at byte 0.
void TaskWorkersTest::olderFileOfTheNameIsNoStart()
{
    QFETCH(int, status);
    const QByteArray body = status == 200 ? patternBytes(100000) : QByteArray("<html>not found</html>");
    FakeWebRoute route = getRoute("/again.apk", body);
    route.status = status;
    // The service would honour a range here, so a worker that resumed from the old file would get
    // a partial answer and mix old and new bytes.
    route.ranges = true;
    m_web.addRoute(route);
    const QString file = m_env->appDir() + QStringLiteral("/com.again_200012.apk");
    // These 17 bytes would give "bytes=17-" if the file were taken for a partial download.
    TaskTestEnv::write(file, "an older download");
    const DownloadRun run = runDownload(marketTask(QStringLiteral("12"), QStringLiteral("com.again"), url("/again.apk")));
    QVERIFY(run.ended);
    QCOMPARE(m_web.requests().value(0).header("Range"), QByteArray("bytes=0-"));
    if (status == 200)
        QCOMPARE(TaskTestEnv::readAll(file), body);
    else
        QVERIFY(!QFile::exists(file));
}

// The redirect must be invisible in the statuses: one 23 and one 24 although two requests are
// made, with the body of the second answer in the file.
void TaskWorkersTest::redirectIsFollowed()
{
    FakeWebRoute moved = getRoute("/old.apk", QByteArray("moved"));
    moved.status = 302;
    // The location has no host, so the worker has to resolve it against the address it asked
    // first.
    moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("/new.apk")));
    m_web.addRoute(moved);
    const QByteArray body = patternBytes(100000);
    m_web.addRoute(getRoute("/new.apk", body));
    const DownloadRun run = runDownload(marketTask(QStringLiteral("8"), QStringLiteral("com.moved"), url("/old.apk")));
    QCOMPARE(run.statuses, QStringList({"23", "24"}));
    QCOMPARE(TaskTestEnv::readAll(run.setupFile), body);
}

// Cancels a download in the middle of its transfer. The route goes silent after 100000 bytes,
// which leaves the worker busy but unable to finish before the cancel arrives.
void TaskWorkersTest::cancelKeepsNoLine()
{
    FakeWebRoute slow = getRoute("/slow.apk", patternBytes(2 * MiB));
    slow.silentAfter = 100000;
    m_web.addRoute(slow);
    // Raised above the 5000 ms wait below, otherwise the 400 ms stall timeout could end the
    // download as failed before it is cancelled. It is set back after the cancel.
    taskTimeouts().downloadStallMs = 10000;
    AppDownload worker;
    // This spy watches signalDownStatus alone. The starting status comes through
    // signalDowningStatus, so the count is still 0 until the cancel.
    QSignalSpy cancelled(&worker, &DownloadWorker::signalDownStatus);
    QSignalSpy ended(&worker, &DownloadWorker::signalDeleteDownThread);
    const STUDOWNLOAD task = marketTask(QStringLiteral("9"), QStringLiteral("com.slow"), url("/slow.apk"));
    worker.setDownloadTask(task);
    worker.start();
    // Waits for bytes on disk, so that the cancel meets an open file and a running transfer and
    // not a request still waiting for its answer.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(worker.filePath()).size() > 0; }, 5000));
    STUDOWNLOAD other = task;
    other.softid = QStringLiteral("10");
    // Each worker hears of cancelled tasks by id, so it has to ignore one that is not its own: 10
    // does not stop the download of 9.
    worker.slotGetAppId(other, true);
    QCOMPARE(cancelled.count(), 0);
    worker.slotGetAppId(task, true);
    taskTimeouts().downloadStallMs = 400;
    // No event loop runs between the call and this check, so the slot must report the cancel
    // before it returns.
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(cancelled.at(0).at(0).value<STUDOWNLOAD>().status, QStringLiteral("25"));
    // The third argument tells the receiver that the worker ended by a cancel.
    QCOMPARE(ended.at(0).at(2).toBool(), true);
    // A cancelled task is not remembered, unlike a failed one, so asking for it again starts from
    // byte 0.
    QVERIFY(!QFile::exists(m_env->downList()));
}

// Tests the list functions without a worker. Lines are found by the key "2000" plus soft id, and
// each call reads the file afresh, so the checks build on the state left by the ones before.
void TaskWorkersTest::downListLines()
{
    const QString path = m_env->downList();
    // The line break in the address would split the entry in two if it were written as it is; the
    // count of one newline below rules that out.
    STUDOWNLOAD task = marketTask(QStringLiteral("5"), QStringLiteral("com.a"), QStringLiteral("http://x/a\nb"), true);
    // The name contains the list's own field separator. It has to be taken out on writing, which
    // leaves "名字x", or the fields after it would shift on reading.
    task.appname = QStringLiteral("名字--- \tvellumar\t---x");
    QVERIFY(appendDownListLine(path, task, 42));
    QVERIFY(appendDownListLine(path, task, 99));   // a second failure: still one line
    const QByteArray text = TaskTestEnv::readAll(path);
    QCOMPARE(text.count('\n'), 1);
    QVERIFY(!text.contains('\r'));
    QVERIFY(text.endsWith("2000--- \tvellumar\t---1\n"));
    QVERIFY(text.contains(QStringLiteral("名字x").toUtf8()));
    // The first total wins: the second call with 99 returned true but did not change the stored
    // 42.
    QCOMPARE(downListTotalSize(path, QStringLiteral("20005")), QStringLiteral("42"));
    QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
    STUDOWNLOAD other = task;
    other.softid = QStringLiteral("6");
    QVERIFY(appendDownListLine(path, other, 7));
    // Removing 20005 must rewrite the list without losing the line of 20006, which is checked
    // next.
    QVERIFY(removeDownListLine(path, QStringLiteral("20005")));
    QCOMPARE(downListTotalSize(path, QStringLiteral("20005")), QString());
    QCOMPARE(downListTotalSize(path, QStringLiteral("20006")), QStringLiteral("7"));
    // The return value says whether a line was found, so a second removal gives false.
    QVERIFY(!removeDownListLine(path, QStringLiteral("20005")));
}

// --- installs --------------------------------------------------------------------------------

void TaskWorkersTest::installs_data()
{
    QTest::addColumn<QString>("choose");
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<QJsonArray>("rules");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<QStringList>>("options");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason");

    const QString storage = QStringLiteral("INSTALL_FAILED_INSUFFICIENT_STORAGE");
    QTest::newRow("phone memory") << "0" << true << QJsonArray{FakeAdb::installSucceeds()} << "a.apk"
                                  << QList<QStringList>{{"-f", "-r"}} << "33" << "0";
    // A full phone memory is tried once more without -f. The 1 limits the failing rule to one
    // answer, so the second call meets the rule that succeeds.
    QTest::newRow("storage, then the phone chooses")
        << "0" << true << QJsonArray{FakeAdb::installFails(storage, 1), FakeAdb::installSucceeds()} << "a.apk"
        << QList<QStringList>{{"-f", "-r"}, {"-r"}} << "33" << "0";
    // There is no second try here, because the first call already left the place to the phone.
    // Reason 1 stands for lack of storage.
    QTest::newRow("automatic: storage ends it") << "2" << true << QJsonArray{FakeAdb::installFails(storage)} << "a.apk"
                                                << QList<QStringList>{{"-r"}} << "35" << "1";
    QTest::newRow("SD card") << "1" << true << QJsonArray{FakeAdb::installSucceeds()} << "a.apk"
                             << QList<QStringList>{{"-s", "-r"}} << "33" << "0";
    // With no card present the worker drops -s instead of asking adb for something that must fail.
    QTest::newRow("SD card on a phone without one") << "1" << false << QJsonArray{FakeAdb::installSucceeds()} << "a.apk"
                                                    << QList<QStringList>{{"-r"}} << "33" << "0";
    // The failure text counts in any letter case and in adb's longer wording. Its reason is 5, the
    // same as for an invalid package, missing output or a timeout.
    QTest::newRow("already exists in lower case")
        << "2" << true << QJsonArray{FakeAdb::rule({"-s", "*", "install", "**"}, "", 1,
                                                   "adb: failed to install x: failure [install_failed_already_exists]\n")}
        << "a.apk" << QList<QStringList>{{"-r"}} << "35" << "5";
    QTest::newRow("certificates") << "2" << true
                                  << QJsonArray{FakeAdb::installFails("INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES")}
                                  << "a.apk" << QList<QStringList>{{"-r"}} << "35" << "3";
    // The path is part of the adb call, and adb may repeat it in its messages, so the word in a
    // file name must not count as the result.
    QTest::newRow("Success in the file's name")
        << "2" << true << QJsonArray{FakeAdb::installFails("INSTALL_FAILED_INVALID_APK")} << "Success.apk"
        << QList<QStringList>{{"-r"}} << "35" << "5";
    // This row and the next one show that both signs are needed: the word Success without exit
    // code 0 fails, and so does exit code 0 without the word.
    QTest::newRow("Success printed but exit 1")
        << "2" << true << QJsonArray{FakeAdb::rule({"-s", "*", "install", "**"}, "Success\n", 1)} << "a.apk"
        << QList<QStringList>{{"-r"}} << "35" << "5";
    QTest::newRow("no output") << "2" << true << QJsonArray{FakeAdb::rule({"-s", "*", "install", "**"}, "", 0)}
                               << "a.apk" << QList<QStringList>{{"-r"}} << "35" << "5";
    // The fake answers too late for installMs, so the worker has to give up by itself and still
    // report 35.
    QTest::newRow("hung adb") << "0" << true << QJsonArray{FakeAdb::installSucceeds(-1, 5000)} << "a.apk"
                              << QList<QStringList>{{"-f", "-r"}} << "35" << "5";
}

// Settings, card flag and rules are global state that the worker reads, so they are set before it
// starts. The test then compares each recorded adb call word for word.
void TaskWorkersTest::installs()
{
    QFETCH(QString, choose);
    QFETCH(bool, sdCard);
    QFETCH(QJsonArray, rules);
    QFETCH(QString, fileName);
    QFETCH(QList<QStringList>, options);
    // Takes a copy, changes one value and sets it back, so the other settings keep their values.
    SettingValues settings = settingValues();
    settings.installChoose = choose;
    setSettingValues(settings);
    phoneHasSdCard = sdCard;
    m_env->adb->setRules(rules);
    const QString file = m_env->appDir() + QLatin1Char('/') + fileName;
    TaskTestEnv::write(file, "PK");

    AppSetup worker;
    QStringList statuses;
    connect(&worker, &SetupWorker::signalSetupStatus, this, [&](STUDOWNLOAD t) { statuses << t.status; });
    QSignalSpy done(&worker, &SetupWorker::signalSetupReturn);
    worker.setSetupTask(marketTask("1", "com.a", "u"), file, QStringLiteral("SER1"), 0, STUDECOMPRESSION(), false);
    worker.start();
    // QSignalSpy::wait() counts only signals that arrive during the wait, so the worker has to
    // report from the event loop and not from inside start(). The 10 seconds leave room for two
    // installs of 1500 ms each.
    QVERIFY(done.wait(10000));
    QCOMPARE(statuses, QStringList({"31", "32"}));
    QTEST(done.at(0).at(0).value<STUDOWNLOAD>().status, "status");
    QTEST(done.at(0).at(2).toString(), "reason");
    QCOMPARE(done.at(0).at(1).toString(), file);
    const QList<QStringList> calls = m_env->adb->calls();
    QCOMPARE(calls.size(), options.size());
    for (int i = 0; i < calls.size(); ++i)
        QCOMPARE(calls.at(i), QStringList({"-s", "SER1", "install"}) + options.at(i) + QStringList{file});
    // Leaves time for a second report to arrive; a timed-out adb that ends later must not make the
    // worker report twice.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
}

// "pushes" counts attempts, the failed one included. A failed push stops the ones after it but
// leaves status 33, since the app itself is installed by then.
void TaskWorkersTest::dataPackagePushes_data()
{
    QTest::addColumn<QJsonArray>("rules");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<QString>("status");
    QTest::newRow("second push fails") << QJsonArray{FakeAdb::installSucceeds(), FakeAdb::pushSucceeds(1), FakeAdb::pushFails()}
                                       << 2 << "33";
    QTest::newRow("all pushed") << QJsonArray{FakeAdb::installSucceeds(), FakeAdb::pushSucceeds()} << 3 << "33";
    QTest::newRow("install fails, nothing pushed")
        << QJsonArray{FakeAdb::installFails("INSTALL_FAILED_MEDIA_UNAVAILABLE"), FakeAdb::pushSucceeds()} << 0 << "35";
    // Exit code 0 is not enough for a push either: without adb's result line it counts as failed,
    // so the first of three is also the last.
    QTest::newRow("push without its line") << QJsonArray{FakeAdb::installSucceeds(),
                                                         FakeAdb::rule({"-s", "*", "push", "*", "*"}, "", 0)}
                                           << 1 << "33";
}

// Hands the worker a finished unpack result, so no unzip runs and the files need not exist. The
// install must take apkPath from that result and not the package path given beside it.
void TaskWorkersTest::dataPackagePushes()
{
    QFETCH(QJsonArray, rules);
    QFETCH(int, pushes);
    SettingValues settings = settingValues();
    settings.installChoose = QStringLiteral("2");
    setSettingValues(settings);
    m_env->adb->setRules(rules);
    STUDECOMPRESSION dec;
    dec.unpackDir = m_env->appDir() + QStringLiteral("/~p");
    dec.apkPath = dec.unpackDir + QStringLiteral("/game.apk");
    // A file name with "error" in it is no failure.
    for (const QString &name : {QStringLiteral("a.dat"), QStringLiteral("error log.dat"), QStringLiteral("c.dat")})
        dec.dataItems << STUDATAITEM{name, dec.unpackDir + QLatin1Char('/') + name, QStringLiteral("/sdcard/game/") + name};
    AppSetup worker;
    QSignalSpy done(&worker, &SetupWorker::signalSetupReturn);
    worker.setSetupTask(marketTask("1", "com.a", "u", true), m_env->appDir() + "/p.tpk", "SER1", 0, dec, true);
    worker.start();
    QVERIFY(done.wait(10000));
    QTEST(done.at(0).at(0).value<STUDOWNLOAD>().status, "status");
    const QList<QStringList> calls = m_env->adb->calls();
    QCOMPARE(calls.value(0), QStringList({"-s", "SER1", "install", "-r", dec.apkPath}));
    QCOMPARE(calls.size(), 1 + pushes);
    // Call 0 is the install, so push i is call 1 + i, in the order of dataItems.
    for (int i = 0; i < pushes; ++i)
        QCOMPARE(calls.at(1 + i), QStringList({"-s", "SER1", "push", dec.dataItems.at(i).localPath,
                                               dec.dataItems.at(i).destination}));
}

// --- unpacking -------------------------------------------------------------------------------

void TaskWorkersTest::unpackFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("tpk") << "/d/dl/com.game_2000345.tpk" << "/d/dl/~com.game_2000345";
    QTest::newRow("no extension") << "/d/dl/package" << "/d/dl/~package";
    QTest::newRow("two dots") << "/d/a.b.tpk" << "/d/~a.b";
}

void TaskWorkersTest::unpackFolder()
{
    QFETCH(QString, path);
    QTEST(Decompression::unpackFolderFor(path), "folder");
}

// Follows a good package through unzip and the manifest. It covers a manifest name in mixed case,
// a data file in a subfolder and an item with an empty destination, which is left out: three items
// listed, two returned.
void TaskWorkersTest::unpacksAPackage()
{
    const QString tpk = m_env->appDir() + QStringLiteral("/com.game_2000345.tpk");
    QVERIFY(TaskTestEnv::zip(tpk, {{"game.apk", "PK apk"},
                                   {"obb/main.obb", "obb"},
                                   {"data.bin", "bin"},
                                   {"Manifest.Xml", TaskTestEnv::manifest("game.apk", {{"obb/main.obb", "/sdcard/obb/main.obb"},
                                                                                      {"data.bin", "/sdcard/data.bin"},
                                                                                      {"skipped", ""}})}}));
    // Left over from an earlier attempt: cleared before unzip runs.
    TaskTestEnv::write(m_env->appDir() + QStringLiteral("/~com.game_2000345/old.txt"), "old");
    // The second round finds the folder filled by the first one. It has to be cleared again, as
    // unzip would otherwise meet existing files and ask whether to replace them.
    for (int round = 0; round < 2; ++round) {
        Decompression worker;
        QSignalSpy done(&worker, &UnpackWorker::signalDecompressionReturn);
        worker.setDecompressionTask(marketTask("345", "com.game", "u", true), tpk, 0);
        worker.start();
        QVERIFY(done.wait(10000));
        // In this signal argument 4 is the result, "0" for good and "1" for failed, argument 2 the
        // package path and argument 1 the unpacked content.
        QCOMPARE(done.at(0).at(4).toString(), QStringLiteral("0"));
        QCOMPARE(done.at(0).at(2).toString(), tpk);
        const STUDECOMPRESSION dec = done.at(0).at(1).value<STUDECOMPRESSION>();
        QCOMPARE(dec.unpackDir, m_env->appDir() + QStringLiteral("/~com.game_2000345"));
        QCOMPARE(dec.apkPath, dec.unpackDir + QStringLiteral("/game.apk"));
        QCOMPARE(dec.dataItems.size(), 2);
        QCOMPARE(dec.dataItems.at(0).localPath, dec.unpackDir + QStringLiteral("/obb/main.obb"));
        QCOMPARE(dec.dataItems.at(1).destination, QStringLiteral("/sdcard/data.bin"));
        QVERIFY(!QFile::exists(dec.unpackDir + QStringLiteral("/old.txt")));
    }
}

// Each row breaks one rule and leaves the rest of the package in order, so a refusal can be traced
// to that rule. For names in "links" the entry's content is the target of a symbolic link.
void TaskWorkersTest::hostilePackages_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("links");
    const QByteArray good = TaskTestEnv::manifest("game.apk", {{"d.bin", "/sdcard/d.bin"}});
    QTest::newRow("../ entry") << Entries{{"m.xml", good}, {"game.apk", "a"}, {"d.bin", "d"}, {"../outside.txt", "x"}}
                               << QStringList();
    QTest::newRow("absolute entry") << Entries{{"m.xml", good}, {"game.apk", "a"}, {"d.bin", "d"}, {"/tmp/outside.txt", "x"}}
                                    << QStringList();
    QTest::newRow("duplicate names") << Entries{{"m.xml", good}, {"game.apk", "a"}, {"d.bin", "d"}, {"d.bin", "e"}}
                                     << QStringList();
    QTest::newRow("linked data file") << Entries{{"m.xml", good}, {"game.apk", "a"}, {"d.bin", "/etc/passwd"}}
                                      << QStringList{"d.bin"};
    QTest::newRow("linked apk") << Entries{{"m.xml", good}, {"game.apk", "/etc/passwd"}, {"d.bin", "d"}}
                                << QStringList{"game.apk"};
    QTest::newRow("manifest names ../../x")
        << Entries{{"m.xml", TaskTestEnv::manifest("game.apk", {{"../../x", "/sdcard/x"}})}, {"game.apk", "a"}}
        << QStringList();
    QTest::newRow("apkName outside") << Entries{{"m.xml", TaskTestEnv::manifest("../game.apk", {{"d.bin", "/sdcard/d"}})},
                                                {"d.bin", "d"}}
                                     << QStringList();
    // A destination has to be an absolute path. This one begins with a dash and could be read by
    // adb as an option.
    QTest::newRow("relative destination")
        << Entries{{"m.xml", TaskTestEnv::manifest("game.apk", {{"d.bin", "-s other"}})}, {"game.apk", "a"}, {"d.bin", "d"}}
        << QStringList();
    // An empty entry list tells hostilePackages() to write plain text in place of a zip file.
    QTest::newRow("not a zip") << Entries() << QStringList();
}

// Each row must end with result 1, without an install-ready result and without a file outside the
// unpack folder.
void TaskWorkersTest::hostilePackages()
{
    QFETCH(Entries, entries);
    QFETCH(QStringList, links);
    // The extra level keeps escapes inside the test's own folder. The unpack folder is
    // nest/~com.bad_20001, so "../outside.txt" would land in nest, and one level further up is
    // still the download folder.
    const QString nest = m_env->appDir() + QStringLiteral("/nest");
    QDir().mkpath(nest);
    const QString tpk = nest + QStringLiteral("/com.bad_20001.tpk");
    if (entries.isEmpty())
        TaskTestEnv::write(tpk, "not a zip at all");
    else
        QVERIFY(TaskTestEnv::zip(tpk, entries, links));
    Decompression worker;
    QSignalSpy done(&worker, &UnpackWorker::signalDecompressionReturn);
    worker.setDecompressionTask(marketTask("1", "com.bad", "u", true), tpk, 0);
    worker.start();
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(4).toString(), QStringLiteral("1"));
    // The apk path and the data items must not both be filled, so a caller that overlooked the
    // result would still lack half of the job.
    QVERIFY(done.at(0).at(1).value<STUDECOMPRESSION>().apkPath.isEmpty()
            || done.at(0).at(1).value<STUDECOMPRESSION>().dataItems.isEmpty());
    QVERIFY(!QFile::exists(m_env->appDir() + QStringLiteral("/outside.txt")));
    QVERIFY(!QFile::exists(nest + QStringLiteral("/outside.txt")));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/outside.txt")));
}

// The cap and the free space are separate limits on the sum of all entries. A sum equal to the cap
// passes, as with 400 + 600 = 1000, while 600 + 600 = 1200 is refused for 1100 free bytes although
// the cap is 5000.
void TaskWorkersTest::unpackSizeRefusal_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("fits") << QList<qint64>{100, 200} << qint64(1000) << qint64(1000) << false;
    QTest::newRow("exactly the cap") << QList<qint64>{400, 600} << qint64(1000) << qint64(5000) << false;
    QTest::newRow("one entry over the cap") << QList<qint64>{1001} << qint64(1000) << qint64(5000) << true;
    QTest::newRow("together over the cap") << QList<qint64>{600, 600} << qint64(1000) << qint64(5000) << true;
    QTest::newRow("more than the free space") << QList<qint64>{600, 600} << qint64(5000) << qint64(1100) << true;
    // The first size is the largest qint64; adding 2 would wrap to a negative number that looks
    // smaller than both limits, so the check must not depend on a plain sum.
    QTest::newRow("sizes that overflow a sum") << QList<qint64>{Q_INT64_C(0x7fffffffffffffff), 2} << qint64(1000)
                                               << qint64(5000) << true;
}

// The function returns the reason as text, and an empty text means the sizes are accepted.
void TaskWorkersTest::unpackSizeRefusal()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, freeBytes);
    QFETCH(bool, refused);
    QCOMPARE(!Decompression::sizeRefusal(sizes, maxBytes, freeBytes).isEmpty(), refused);
}

// The size is the fourth field of an entry line. The heading and the closing total also hold
// numbers, which must not be read as entries; here the blanks in the archive's name put " 1 2"
// into the heading.
void TaskWorkersTest::listedSizes_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<bool>("understood");
    QTest::addColumn<QList<qint64>>("sizes");
    // What Debian's unzip prints for "-Zl -T"; a name may hold blanks.
    const QByteArray head = "Archive:  /d/p 1 2.tpk\nZip file size: 3380 bytes, number of entries: 2\n";
    QTest::newRow("two entries") << head + "-rw-r--r--  3.0 unx  3145728 bx     3065 defN 20261218.013727 data.bin\n"
                                           "-rw-r--r--  3.0 unx        7 tx        7 stor 20261218.013727 m x.xml\n"
                                           "2 files, 3145735 bytes uncompressed, 3072 bytes compressed:  99.9%\n"
                                 << true << QList<qint64>{3145728, 7};
    // A folder counts as an entry of size 0. The heading still says 2 entries, so the result
    // follows the lines found and not that number.
    QTest::newRow("a folder entry") << head + "drwxr-xr-x  3.0 unx        0 bx        0 stor 20261218.013727 obb/\n"
                                              "1 file, 0 bytes uncompressed, 0 bytes compressed:  0.0%\n"
                                    << true << QList<qint64>{0};
    // An empty archive is understood and gives an empty list, which differs from a listing that
    // cannot be read.
    QTest::newRow("no entries") << QByteArray("Archive:  e.zip\nZip file size: 22 bytes, number of entries: 0\nEmpty zipfile.\n")
                                << true << QList<qint64>();
    // Twenty digits exceed the qint64 limit of 9223372036854775807. The whole listing is then
    // rejected, since skipping the entry would understate the total.
    QTest::newRow("size too large to read") << head + "-rw-r--r--  3.0 unx  99999999999999999999 bx 3 defN 20261218.013727 a\n"
                                            << false << QList<qint64>();
}

void TaskWorkersTest::listedSizes()
{
    QFETCH(QByteArray, listing);
    QFETCH(QList<qint64>, sizes);
    QList<qint64> read;
    QTEST(Decompression::readListedSizes(listing, &read), "understood");
    // After a rejected listing the content of the list has no meaning, so it is compared for the
    // other rows only.
    if (QTest::currentDataTag() != QLatin1String("size too large to read"))
        QCOMPARE(read, sizes);
}

// Packages that unpack larger than the cap, or than their own listing says: nothing beyond the
// listing is ever written, and the job fails with a text that says why.
void TaskWorkersTest::oversizedPackages_data()
{
    QTest::addColumn<SizedEntries>("entries");
    QTest::addColumn<QString>("result");

    const QByteArray manifest = TaskTestEnv::manifest("game.apk", {{"big.dat", "/sdcard/game/big.dat"}});
    // Builds a package whose big.dat is the letter "b" followed by the given number of zero bytes.
    // A claimed size of -1 lists the true size; another value is written into the listing in its
    // place.
    auto package = [&](qint64 zeros, qint64 claimed) {
        return SizedEntries{{"tpk.xml", manifest}, {"game.apk", "PK apk"}, {"big.dat", "b", zeros, claimed}};
    };
    // The cap is 2 MiB.
    QTest::newRow("under the cap") << package(MiB, -1) << "0";
    QTest::newRow("an entry over the cap") << package(3 * MiB, -1) << "1";
    // Both data files are below 2 MiB, but 1 MiB and 1.5 MiB together are above it.
    QTest::newRow("together over the cap") << package(MiB, -1) + SizedEntries{{"more.dat", "m", MiB + MiB / 2}} << "1";
    // The listed 1000 bytes pass the check before unpacking, so the surplus can be noticed only
    // while the data is being written.
    QTest::newRow("listing claims less than it holds") << package(3 * MiB, 1000) << "1";
}

// Lowers the global cap for one run, so small test packages can exceed it.
void TaskWorkersTest::oversizedPackages()
{
    QFETCH(SizedEntries, entries);
    QFETCH(QString, result);
    const qint64 before = unpackLimits().maxBytes;
    unpackLimits().maxBytes = 2 * MiB;
    const QString tpk = m_env->appDir() + QStringLiteral("/com.big_20001.tpk");
    QVERIFY(TaskTestEnv::deflatedZip(tpk, entries));
    // Long runs of zeros shrink to almost nothing. The package stays below 64 KiB while it holds
    // megabytes, so its own size gives no hint of what it unpacks to.
    QVERIFY(QFileInfo(tpk).size() < 64 * 1024);
    Decompression worker;
    QSignalSpy done(&worker, &UnpackWorker::signalDecompressionReturn);
    worker.setDecompressionTask(marketTask("1", "com.big", "u", true), tpk, 0);
    worker.start();
    QVERIFY(done.wait(10000));
    // Restored before the result is checked, because a failed QCOMPARE leaves the function at once
    // and later tests would keep the 2 MiB cap.
    unpackLimits().maxBytes = before;
    QCOMPARE(done.at(0).at(4).toString(), result);
    const STUDECOMPRESSION dec = done.at(0).at(1).value<STUDECOMPRESSION>();
    if (result == QLatin1String("0")) {
        QVERIFY(dec.refusal.isEmpty());
        // The extra byte is the "b" in front of the zeros.
        QCOMPARE(QFileInfo(worker.unpackDir() + QStringLiteral("/big.dat")).size(), qint64(MiB + 1));
        return;
    }
    QVERIFY(!dec.refusal.isEmpty());
    // No file holds more than its entry's listed size; a refusal by the listing writes nothing.
    QVERIFY(QFileInfo(worker.unpackDir() + QStringLiteral("/big.dat")).size() <= 1000);
    // A refusal by the listing comes before the unpack folder is made. The row with the false
    // claim gets past that point, so its folder may exist.
    if (QTest::currentDataTag() != QLatin1String("listing claims less than it holds"))
        QVERIFY(!QFile::exists(worker.unpackDir()));
}

// The manager's tip for a refused package is the refusal's text.
void TaskWorkersTest::oversizedPackageTipSaysWhy()
{
    const qint64 before = unpackLimits().maxBytes;
    unpackLimits().maxBytes = 2 * MiB;
    const QString tpk = m_env->appDir() + QStringLiteral("/local.tpk");
    const QByteArray manifest = TaskTestEnv::manifest("game.apk", {{"big.dat", "/sdcard/game/big.dat"}});
    QVERIFY(TaskTestEnv::deflatedZip(tpk, {{"tpk.xml", manifest}, {"game.apk", "PK apk"}, {"big.dat", "b", 3 * MiB}}));
    TaskManager manager;
    QSignalSpy responses(&manager, &TaskManager::signalResponseDataReady);
    manager.installLocalFiles({tpk});
    QVERIFY(QTest::qWaitFor([&] { return !responses.isEmpty(); }, 10000));
    unpackLimits().maxBytes = before;
    QCOMPARE(responses.at(0).at(1).toInt(), int(CommandCode::TRADE_PHONE_ANDROID_SOFT_ERROR));
    const QString tip = responses.at(0).at(2).toStringList().value(0);
    // The tip names both the needed size and the cap. One MB is 1048576 bytes here, so 3 MiB and a
    // few bytes more read "3.0 MB".
    QVERIFY2(tip.contains(QStringLiteral("3.0 MB")) && tip.contains(QStringLiteral("2.0 MB")), qPrintable(tip));
    // The refusal ends the job before the install, so adb is not called at all.
    QVERIFY(m_env->adb->calls().isEmpty());
}

// The result is "0" or "1" as in the unpack signal. An empty apkTail means the apk path is not
// checked for that row.
void TaskWorkersTest::manifestRules_data()
{
    QTest::addColumn<QString>("manifestName");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("apkTail");
    QTest::newRow("upper-case extension") << "Manifest.XML" << TaskTestEnv::manifest("g.apk", {{"d.bin", "/sdcard/d"}})
                                          << "0" << "/g.apk";
    // Items without a destination are skipped, and a package with no item left is refused.
    QTest::newRow("only an empty destination") << "m.xml" << TaskTestEnv::manifest("g.apk", {{"d.bin", ""}}) << "1" << "";
    // An empty apkName is accepted at this stage, and the apk path is then just the folder with a
    // slash behind it.
    QTest::newRow("empty apkName") << "m.xml" << TaskTestEnv::manifest("", {{"d.bin", "/sdcard/d"}}) << "0" << "/";
    QTest::newRow("wrong root") << "m.xml" << QByteArray("<pkg><apkName>g.apk</apkName></pkg>") << "1" << "";
    // The manifest is found by its .xml extension, so the right content under another extension is
    // not looked at.
    QTest::newRow("no manifest") << "m.txt" << TaskTestEnv::manifest("g.apk", {{"d.bin", "/sdcard/d"}}) << "1" << "";
    QTest::newRow("malformed") << "m.xml" << QByteArray("<tpk><data") << "1" << "";
}

// Calls readUnpacked() on a hand-made folder, so no zip file or worker takes part.
void TaskWorkersTest::manifestRules()
{
    QFETCH(QString, manifestName);
    QFETCH(QByteArray, manifest);
    QFETCH(QString, apkTail);
    const QString dir = m_env->appDir() + QStringLiteral("/~unpacked");
    QDir(dir).removeRecursively();
    TaskTestEnv::write(dir + QLatin1Char('/') + manifestName, manifest);
    TaskTestEnv::write(dir + QStringLiteral("/g.apk"), "a");
    // Both files named by the manifests exist in each row, so a result of "1" comes from the
    // manifest and not from a missing file.
    TaskTestEnv::write(dir + QStringLiteral("/d.bin"), "d");
    STUDECOMPRESSION dec;
    QTEST(Decompression::readUnpacked(dir, &dec), "result");
    if (!apkTail.isEmpty())
        QCOMPARE(dec.apkPath, dir + apkTail);
}

// --- a data package from the web to the phone, through the manager with its real workers --------

void TaskWorkersTest::dataPackageRoad_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("installs");

    const QByteArray three = TaskTestEnv::manifest(
        "game.apk", {{"a.dat", "/sdcard/game/a.dat"}, {"b.dat", "/sdcard/game/b.dat"}, {"c.dat", "/sdcard/game/c.dat"}});
    const Entries good{{"tpk.xml", three}, {"game.apk", "PK apk"}, {"a.dat", "a"}, {"b.dat", "b"}, {"c.dat", "c"}};
    QTest::newRow("three items, the second push fails") << good << QStringList() << true;
    // Two levels up from the unpack folder is the parent of the download folder, which is why the
    // end of the test looks for evil.dat there as well.
    QTest::newRow("../ entry") << Entries(good) + Entries{{"../../evil.dat", "x"}} << QStringList() << false;
    QTest::newRow("absolute entry") << Entries(good) + Entries{{"/tmp/evil.dat", "x"}} << QStringList() << false;
    QTest::newRow("symbolic link") << Entries{{"tpk.xml", three}, {"game.apk", "PK"}, {"a.dat", "/etc/passwd"},
                                             {"b.dat", "b"}, {"c.dat", "c"}}
                                   << QStringList{"a.dat"} << false;
    QTest::newRow("duplicate names") << Entries(good) + Entries{{"a.dat", "again"}} << QStringList() << false;
    QTest::newRow("manifest names ../../x")
        << Entries{{"tpk.xml", TaskTestEnv::manifest("game.apk", {{"../../x", "/sdcard/x"}})}, {"game.apk", "PK"}}
        << QStringList() << false;
}

// Takes one task through download, unpacking, install and pushes. Settings, phone, adb rules and
// route are all in place before the task is added, because the manager goes from step to step
// without further calls.
void TaskWorkersTest::dataPackageRoad()
{
    QFETCH(Entries, entries);
    QFETCH(QStringList, links);
    QFETCH(bool, installs);
    SettingValues settings = settingValues();
    settings.installChoose = QStringLiteral("2");
    setSettingValues(settings);
    // The manager takes the serial number for its adb calls from the selected device, so SER1 must
    // come back in the recorded calls.
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("SER1");
    setCurrentDevice(phone);
    // The first push uses up the rule limited to one answer; the second push falls through to the
    // failing rule.
    m_env->adb->setRules({FakeAdb::installSucceeds(), FakeAdb::pushSucceeds(1), FakeAdb::pushFails()});

    // The package is built outside the download folder, so whatever appears there was put there by
    // the manager's workers.
    const QString packageFile = m_env->home() + QStringLiteral("/web/p.tpk");
    QDir().mkpath(m_env->home() + QStringLiteral("/web"));
    QVERIFY(TaskTestEnv::zip(packageFile, entries, links));
    m_web.addRoute(getRoute("/p.tpk", TaskTestEnv::readAll(packageFile)));

    TaskManager manager;
    QStringList states;
    connect(&manager, &TaskManager::signalTaskStatus, this, [&](STUDOWNLOAD t) { states << t.status; });
    QSignalSpy responses(&manager, &TaskManager::signalResponseDataReady);
    STUDOWNLOAD task = marketTask(QStringLiteral("77"), QStringLiteral("com.game"), url("/p.tpk"), true);
    manager.addDownloadTask(task);
    // 33 and 35 are the two ways the job can end, so the wait stops at either and the checks below
    // decide which one was right.
    QVERIFY(QTest::qWaitFor([&] { return states.contains("33") || states.contains("35"); }, 15000));

    QList<QStringList> pushes;
    for (const QStringList &call : m_env->adb->calls()) {
        // Words 0 and 1 of a call are -s and the serial number, so the adb command is word 2.
        if (call.value(2) == QLatin1String("push"))
            pushes << call;
    }
    const QString unpacked = m_env->appDir() + QStringLiteral("/~com.game_200077");
    if (installs) {
        QCOMPARE(states.last(), QStringLiteral("33"));
        // The third push never runs: the second one failed.
        QCOMPARE(pushes.size(), 2);
        QCOMPARE(pushes.at(0), QStringList({"-s", "SER1", "push", unpacked + "/a.dat", "/sdcard/game/a.dat"}));
        QCOMPARE(m_env->adb->calls().value(0), QStringList({"-s", "SER1", "install", "-r", unpacked + "/game.apk"}));
    } else {
        QCOMPARE(states.last(), QStringLiteral("35"));
        QVERIFY(pushes.isEmpty());
        // Not even an install was tried: a refused package must not reach the phone in part.
        QVERIFY(m_env->adb->calls().isEmpty());
        bool softError = false;
        // The order of the responses is left open; it is enough that one of them carries the error
        // code.
        for (const QVariantList &args : responses)
            softError = softError || args.at(1).toInt() == 162001;
        QVERIFY(softError);
        // The failed task stays with the manager in its list of failed installs.
        QCOMPARE(manager.failedInstallList().size(), 1);
    }
    // Nothing outside the unpack folder, which is gone once the job ended.
    QVERIFY(!QFile::exists(m_env->home() + QStringLiteral("/download/evil.dat")));
    QVERIFY(!QFile::exists(m_env->appDir() + QStringLiteral("/evil.dat")));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.dat")));
    QVERIFY(!QFile::exists(unpacked));
    // init() does not clear the current device, so without this a later test would still find SER1
    // selected.
    setCurrentDevice(CurrentDevice());
}

// Supplies main() with an application object, whose event loop the signals and waits need. The
// .moc include after it is required because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TaskWorkersTest)
#include "tst_taskworkers.moc"
