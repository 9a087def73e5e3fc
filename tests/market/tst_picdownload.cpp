// Wallpaper downloads of the task list against the fake web service: where the picture lands and
// under which key, the literal parentheses, resuming from downlist.txt, cancelling, error pages and
// empty answers, ids that would leave the picture folder, a folder that cannot be written, and the
// task manager running pictures through its real factory.
#include "core/appenv.h"
#include "fakes/fakewebservice.h"
#include "market/picdownload.h"
#include "market/taskmanager.h"
#include "tasktestsupport.h"

#include <QSignalSpy>
#include <QtTest>

using testsupport::TaskTestEnv;
using testsupport::getRoute;
using testsupport::patternBytes;
using testsupport::pictureTask;

namespace {

// What one worker sent, in the order it was sent. progressKeys and percents grow together, so
// equal indexes belong to the same progress signal.
struct PicRun
{
    QStringList statuses;
    QStringList pushed;           // the files handed on for the push
    QStringList progressKeys;
    QList<int> percents;
    QString endedKey;
    // Stays false when the run timed out, which is how a test tells a stuck worker from a failed
    // download.
    bool ended = false;
};

// Records a run up to its end signal. The connections refer to the local record, so a worker
// passed in must send nothing once this has returned; the overload below destroys its worker at
// that point.
PicRun runPicture(PicDownload &worker, const STUDOWNLOAD &task, int timeoutMs = 20000)
{
    PicRun run;
    // Both status signals feed one list, so the tests check the order of statuses and not which
    // signal carried them.
    QObject::connect(&worker, &PicDownloadWorker::signalDowningStatus, [&](STUDOWNLOAD t) { run.statuses << t.status; });
    QObject::connect(&worker, &PicDownloadWorker::signalDownStatus, [&](STUDOWNLOAD t) { run.statuses << t.status; });
    QObject::connect(&worker, &PicDownloadWorker::signalPicPush, [&](STUDOWNLOAD, QString file) { run.pushed << file; });
    QObject::connect(&worker, &PicDownloadWorker::signalDownProcess, [&](QString key, int percent, QString, QString) {
        run.progressKeys << key;
        run.percents << percent;
    });
    QObject::connect(&worker, &PicDownloadWorker::signalDeleteDownThread, [&](QString key, bool) {
        run.ended = true;
        run.endedKey = key;
    });
    worker.setTask(task);
    worker.start();
    // The result of the wait is dropped on purpose of the record: after a timeout ended is still
    // false.
    QTest::qWaitFor([&] { return run.ended; }, timeoutMs);
    return run;
}

// Each call uses a fresh worker, so a second run of the same task knows only what the first left
// on disk.
PicRun runPicture(const STUDOWNLOAD &task)
{
    PicDownload worker;
    return runPicture(worker, task);
}

// Splits the whole text, not a single line, so it gives correct fields only while the list holds
// one record. Trimming takes off the line end, which would otherwise stick to the last field.
QStringList downListFields(const QString &path)
{
    return QString::fromUtf8(TaskTestEnv::readAll(path)).trimmed().split(QStringLiteral("--- \tvellumar\t---"));
}

} // namespace

class PicDownloadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void downloads_data();
    void downloads();
    void resumesAFailedPicture_data();
    void resumesAFailedPicture();
    void cancelKeepsNoLine();
    void unsafeIdsWriteNothing_data();
    void unsafeIdsWriteNothing();
    void unwritableFolderFailsTheTask();
    void managerRunsPicturesWithItsOwnWorkers();

private:
    // The port is whatever the fake service got from listen(), so addresses are built when a test
    // needs them.
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_web.port()).arg(path); }
    QString picDir() const { return m_env->home() + QStringLiteral("/download/pictures"); }

    std::unique_ptr<TaskTestEnv> m_env;
    FakeWebService m_web;
};

void PicDownloadTest::initTestCase()
{
    m_env = std::make_unique<TaskTestEnv>();
    QVERIFY(m_web.listen() != 0);
    // Set once for all tests and not renewed by init(), so a test that changes it has to put 400
    // back.
    taskTimeouts().downloadStallMs = 400;
}

// A leftover part file or list line would turn the next row into a resumed download, so both go,
// along with the routes and requests.
void PicDownloadTest::init()
{
    m_web.clearRoutes();
    m_web.clearRequests();
    QDir(picDir()).removeRecursively();
    QFile::remove(m_env->downList());
    SettingValues values = settingValues();
    // With -1 the pictures land in the folder picDir() names; unwritableFolderFailsTheTask()
    // replaces it.
    values.dlPicDir = QStringLiteral("-1");
    setSettingValues(values);
}

// cutAfter is -1 where the answer is sent whole. The size matters only for status 200, since the
// other rows send the error page.
void PicDownloadTest::downloads_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<bool>("ok");

    QTest::newRow("200 picture") << 200 << 300000 << -1 << true;
    QTest::newRow("404 error page") << 404 << 0 << -1 << false;
    QTest::newRow("500 error page") << 500 << 0 << -1 << false;
    QTest::newRow("cut halfway") << 200 << 300000 << 150000 << false;
    // An answer of 200 alone is not enough: without a single byte the download fails.
    QTest::newRow("200 without data") << 200 << 0 << -1 << false;
}

void PicDownloadTest::downloads()
{
    QFETCH(int, status);
    QFETCH(int, size);
    QFETCH(int, cutAfter);
    QFETCH(bool, ok);
    const QByteArray body = status == 200 ? patternBytes(size) : QByteArray("<html>no such picture</html>");
    // The route has literal parentheses while the task's address has %28 and %29, so the request
    // must arrive decoded to match.
    FakeWebRoute route = getRoute("/pic(1).jpg", body);
    route.status = status;
    route.cutAfter = cutAfter;
    m_web.addRoute(route);

    const PicRun run = runPicture(pictureTask(QStringLiteral("10114198"), url("/pic%281%29.jpg")));
    QVERIFY(run.ended);
    // The key is the market kind followed by the softid: 2003 and 10114198 give 200310114198,
    // which is also the file's name.
    QCOMPARE(run.endedKey, QStringLiteral("200310114198"));
    // value(0) yields an empty request when none came, so the comparison fails instead of reading
    // past the list.
    QCOMPARE(m_web.requests().value(0).path(), QByteArray("/pic(1).jpg"));
    const QString file = picDir() + QStringLiteral("/200310114198.jpg");
    if (ok) {
        QCOMPARE(run.statuses, QStringList({"23", "24"}));
        QCOMPARE(run.pushed, QStringList{file});
        QCOMPARE(TaskTestEnv::readAll(file), body);
        // 0x0077 covers the group and other bits of Qt's permission flags; none may be set, so the
        // picture is open to its owner only.
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(run.progressKeys.last(), QStringLiteral("200310114198"));
        QCOMPARE(run.percents.last(), 100);
        // The list is for unfinished downloads, so a finished picture leaves no line.
        QVERIFY(!QFile::exists(m_env->downList()));
    } else {
        // Nothing goes to the phone, no error page is kept, and a retry will know the picture.
        QCOMPARE(run.statuses, QStringList({"23", "26"}));
        QVERIFY(run.pushed.isEmpty());
        // A part of the real picture may stay for a resume, as in the row cut halfway, but the
        // text of an error page may not.
        QVERIFY(!TaskTestEnv::readAll(file).contains("no such picture"));
        const QStringList fields = downListFields(m_env->downList());
        // Ten fields: the key comes first, the market kind is at index 8 and the data package mark
        // at index 9.
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields.at(0), QStringLiteral("200310114198"));
        QCOMPARE(fields.at(8), QStringLiteral("2003"));
        QCOMPARE(fields.at(9), QStringLiteral("0"));
    }
}

void PicDownloadTest::resumesAFailedPicture_data()
{
    QTest::addColumn<bool>("serverRanges");
    QTest::newRow("206 from the file's end") << true;
    QTest::newRow("200 starts the file again") << false;
}

void PicDownloadTest::resumesAFailedPicture()
{
    QFETCH(bool, serverRanges);
    const QByteArray body = patternBytes(400000);
    FakeWebRoute cut = getRoute("/big.jpg", body);
    // The first run gets 100000 of 400000 bytes, a quarter of the picture.
    cut.cutAfter = 100000;
    m_web.addRoute(cut);
    STUDOWNLOAD task = pictureTask(QStringLiteral("77"), url("/big.jpg"), 2004);
    task.isbig = true;   // never a data package: the line says 0
    const PicRun first = runPicture(task);
    QCOMPARE(first.statuses.last(), QStringLiteral("26"));
    const QString file = picDir() + QStringLiteral("/200477.jpg");
    // The size on disk is where the second run goes on, so it has to match the bytes received
    // exactly.
    QCOMPARE(QFileInfo(file).size(), qint64(100000));
    QCOMPARE(downListTotalSize(m_env->downList(), QStringLiteral("200477")), QStringLiteral("400000"));
    QCOMPARE(downListFields(m_env->downList()).value(9), QStringLiteral("0"));

    FakeWebRoute whole = getRoute("/big.jpg", body);
    whole.ranges = serverRanges;
    // Added for the same path while the cut route is still there; the test counts on the later one
    // answering.
    m_web.addRoute(whole);
    m_web.clearRequests();
    const PicRun second = runPicture(task);
    QCOMPARE(second.statuses, QStringList({"23", "24"}));
    // The start is the size of the part file and the end is the total from the list. The last byte
    // has index 399999, and HTTP treats a larger end as the end of the file.
    QCOMPARE(m_web.requests().value(0).header("Range"), QByteArray("bytes=100000-400000"));
    // 100000 of 400000 bytes are there already, so progress begins at 25. After a 200 the file
    // starts again and the first value is not fixed.
    if (serverRanges)
        QCOMPARE(second.percents.value(0), 25);
    // Appending a full 200 answer to the old part would give 500000 bytes, so this also proves the
    // restart.
    QCOMPARE(TaskTestEnv::readAll(file), body);
    QCOMPARE(second.pushed, QStringList{file});
    QCOMPARE(downListTotalSize(m_env->downList(), QStringLiteral("200477")), QString());
}

void PicDownloadTest::cancelKeepsNoLine()
{
    FakeWebRoute slow = getRoute("/slow.jpg", patternBytes(500000));
    // After 50000 bytes the service goes quiet, which holds the worker in the middle of its
    // download until it is cancelled.
    slow.silentAfter = 50000;
    m_web.addRoute(slow);
    // Longer than the wait below, so the stall limit does not fail the download before the cancel
    // comes.
    taskTimeouts().downloadStallMs = 10000;
    PicDownload worker;
    QSignalSpy cancelled(&worker, &PicDownloadWorker::signalDownStatus);
    QSignalSpy ended(&worker, &PicDownloadWorker::signalDeleteDownThread);
    const STUDOWNLOAD task = pictureTask(QStringLiteral("9"), url("/slow.jpg"));
    worker.setTask(task);
    worker.start();
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(worker.filePath()).size() > 0; }, 5000));
    STUDOWNLOAD other = task;
    other.imarkettype = 2004;   // same softid, other site: not this task
    worker.slotGetAppId(other, true);
    QCOMPARE(cancelled.count(), 0);
    // The counts are checked without running the event loop, so the cancel has to send both
    // signals before it returns.
    worker.slotGetAppId(task, true);
    // Put back before the checks, because a failing QCOMPARE leaves the function and would hand
    // ten seconds to the later tests.
    taskTimeouts().downloadStallMs = 400;
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(cancelled.at(0).at(0).value<STUDOWNLOAD>().status, QStringLiteral("25"));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toString(), QStringLiteral("20039"));
    QCOMPARE(ended.at(0).at(1).toBool(), true);
    // Unlike a failed download, a cancelled one is not to be resumed, even though part of it had
    // arrived.
    QVERIFY(!QFile::exists(m_env->downList()));
    // Nothing more comes from the reply the cancelled worker leaves behind.
    QTest::qWait(100);
    QCOMPARE(ended.count(), 1);
}

// The softid becomes part of the file name, so a slash or a leading dot must be refused.
void PicDownloadTest::unsafeIdsWriteNothing_data()
{
    QTest::addColumn<QString>("softid");
    QTest::newRow("parent folder") << "../x";
    QTest::newRow("sub folder") << "a/b";
    QTest::newRow("hidden name") << ".x";
    QTest::newRow("empty") << "";
}

void PicDownloadTest::unsafeIdsWriteNothing()
{
    QFETCH(QString, softid);
    m_web.addRoute(getRoute("/p.jpg", patternBytes(1000)));
    // Taken before the run, so that a new entry beside the picture folder shows up in the
    // comparison.
    const QStringList before = QDir(m_env->home() + QStringLiteral("/download")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const PicRun run = runPicture(pictureTask(softid, url("/p.jpg")));
    QVERIFY(run.ended);
    // There is no 23 before the 26: the id is refused before the download begins, and so no
    // request goes out either.
    QCOMPARE(run.statuses, QStringList{"26"});
    QVERIFY(run.pushed.isEmpty());
    QVERIFY(m_web.requests().isEmpty());
    QCOMPARE(QDir(m_env->home() + QStringLiteral("/download")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // This is where ../x would end up when resolved from the picture folder.
    QVERIFY(!QFile::exists(m_env->home() + QStringLiteral("/download/x.jpg")));
    QVERIFY(QDir(picDir()).entryList(QDir::Files).isEmpty());
}

void PicDownloadTest::unwritableFolderFailsTheTask()
{
    // The user's picture folder lies below a plain file: nothing can be made there.
    const QString blocker = m_env->home() + QStringLiteral("/blocker");
    // A plain file in the path stops the folder from being made even for a user whom permissions
    // would not hold back.
    TaskTestEnv::write(blocker, "x");
    QVERIFY(QFileInfo(blocker).isFile());
    SettingValues values = settingValues();
    values.dlPicDir = blocker + QStringLiteral("/pictures");
    setSettingValues(values);
    // The service would deliver the picture, so the failure can only come from the folder.
    m_web.addRoute(getRoute("/p.jpg", patternBytes(1000)));
    const PicRun run = runPicture(pictureTask(QStringLiteral("5"), url("/p.jpg")));
    QVERIFY(run.ended);
    QCOMPARE(run.statuses, QStringList{"26"});
    QVERIFY(run.pushed.isEmpty());
}

void PicDownloadTest::managerRunsPicturesWithItsOwnWorkers()
{
    const QByteArray body = patternBytes(200000);
    m_web.addRoute(getRoute("/w.jpg", body));
    FakeWebRoute missing = getRoute("/gone.jpg", "missing");
    missing.status = 404;
    m_web.addRoute(missing);
    // Built without a factory argument, so the manager makes its real workers.
    TaskManager manager;
    QStringList statuses;
    connect(&manager, &TaskManager::signalTaskStatus, this,
            [&](STUDOWNLOAD task) { statuses << taskKey(task) + QLatin1Char(':') + task.status; });
    manager.addDownloadTask(pictureTask(QStringLiteral("1"), url("/w.jpg")));
    manager.addDownloadTask(pictureTask(QStringLiteral("2"), url("/gone.jpg")));
    // Both count as running as soon as they are added, before the event loop has moved a byte.
    QCOMPARE(manager.runningPictureDownloads(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(manager.runningPictureDownloads(), 0, 10000);
    // The two downloads run side by side, so the order of their reports is not fixed and only
    // their presence is checked.
    QVERIFY2(statuses.contains(QStringLiteral("20031:24")), qPrintable(statuses.join(' ')));
    QVERIFY2(statuses.contains(QStringLiteral("20032:26")), qPrintable(statuses.join(' ')));
    QVERIFY(!statuses.contains(QStringLiteral("20031:26")));
    QCOMPARE(TaskTestEnv::readAll(picDir() + QStringLiteral("/20031.jpg")), body);
}

QTEST_GUILESS_MAIN(PicDownloadTest)
#include "tst_picdownload.moc"
