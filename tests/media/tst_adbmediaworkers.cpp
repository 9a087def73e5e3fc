// The picture and media workers over adb and the picture pull through the agent: adb's own answers
// (adb 29: copies on stdout with status 0, failures on stderr with status 1), real files moved by the
// fake adb between the PC and a folder standing for the phone, names with blanks and Chinese
// characters, thumbnails of pulled pictures, a failing push, an install that leaves the user's
// package alone, and the agent pull's request-answer chain.
#include "agent/reply/resultstores.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "fakes/phonetestenv.h"
#include "media/adbmediaimportexport.h"
#include "media/adbmediapull.h"
#include "media/adbmediatools.h"
#include "media/getpicbyap.h"
#include "processors/transferprocessors.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;
using testsupport::FakeAdb;

namespace {

// The file's permission bits, without the duplicate "user" ones.
QFileDevice::Permissions modeOf(const QString &path)
{
    // On Unix, Qt reports the rights of the running user next to those of the owner, so a file
    // with mode 0600 would carry the user bits too and would not equal ReadOwner | WriteOwner. The
    // mask keeps the nine bits that a test can compare exactly.
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFile::permissions(path) & all;
}

// Builds an entry for pictureList, the shared store in which the workers look up a picture's phone
// path by its id. Nothing is created on the phone: a test that wants the file there calls
// phoneFile() with the same path.
STUTAIMAGE picture(const QString &id, const QString &path)
{
    STUTAIMAGE p;
    p.id = id;
    p.path = path;
    p.displayName = extractFileName(path);
    // The name is cut off the end of the path, so the folder keeps its closing slash:
    // "/sdcard/DCIM/Camera/c.jpg" gives "c.jpg" and "/sdcard/DCIM/Camera/".
    p.folder = path.left(path.size() - p.displayName.size());
    return p;
}

// Replaces the program-wide current device. The serial is set in both cases, so with false the
// workers meet a phone that is still described but no longer selected. The serial comes back in
// the recorded adb calls as "-s", "SER1".
void selectPhone(bool selected)
{
    CurrentDevice phone;
    phone.info.device = QStringLiteral("SER1");
    phone.selected = selected;
    setCurrentDevice(phone);
}

// Flattens each recorded step into one list of strings, so that a whole run can be compared in a
// single QCOMPARE. The first signal argument is an error flag: a step of false, 60033 and {"1",
// path} becomes {"ok", "60033", "1", path}.
QList<QStringList> stepsOf(const QSignalSpy &spy)
{
    QList<QStringList> steps;
    for (const QList<QVariant> &args : spy)
        steps << (QStringList{args.at(0).toBool() ? "error" : "ok", QString::number(args.at(1).toInt())}
                  + args.at(2).toStringList());
    return steps;
}

// One import or export job run to its end (the worker deletes itself when done), with what it
// signalled on the way.
struct ImExportJob
{
    // The spies are connected before start(), so a step signalled right at the beginning of the
    // job is recorded as well. The initialisers rely on worker being declared first, because
    // members are built in declaration order and each spy needs the live object.
    ImExportJob(int code, const QStringList &args)
        : worker(new MediaImportAndExport),
          steps(worker.data(), &MediaImportAndExport::signalAdbImExportMediaStep),
          imported(worker.data(), &MediaImportAndExport::signalImportMedia),
          exported(worker.data(), &MediaImportAndExport::signalExportMedia),
          names(worker.data(), &MediaImportAndExport::signalSendPackageName)
    {
        worker->setRequest(code, args);
        worker->start();
    }
    // Runs the event loop until the QPointer turns null, which happens when the worker object is
    // destroyed. A false result means the worker still exists after 20 seconds. The spies keep
    // what they recorded, so the results are read after this call.
    bool ended() { return QTest::qWaitFor([this] { return worker.isNull(); }, 20000); }

    // Not owned: the struct never deletes the worker, and after ended() has returned true the
    // pointer is null and must not be used.
    QPointer<MediaImportAndExport> worker;
    QSignalSpy steps;
    QSignalSpy imported;
    QSignalSpy exported;
    QSignalSpy names;
};

} // namespace

// The tests share one environment, one temporary folder and one phone folder. init() resets the
// adb rules, the call log, the picture list and the selected phone, but files written by an
// earlier test stay, so names that must be absent, such as gone.jpg, may not be created by any
// test.
class AdbMediaWorkersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void thumbnailSizes_data();
    void thumbnailSizes();
    void adbAnswers_data();
    void adbAnswers();

    void thumbnailsOfPulledPictures();
    void thumbnailPassStops();
    void otherFolderThumbnailsSkipCameraFolders();
    void exportAndImportByIds();

    void pictureImportPushesAndReportsTheItem();
    void failingPushReportsFailure_data();
    void failingPushReportsFailure();
    void songImport();
    void exportStepsInOrder();
    void exportStopsWithoutAPhone();
    void installLeavesThePackageAlone();
    void failedInstallCarriesTheReason();

    void agentPullChain();
    void agentPullEnds_data();
    void agentPullEnds();

private:
    QString phoneFile(const QString &phonePath, const QSize &size);
    QString localFile(const QString &name, const QByteArray &bytes);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    QTemporaryDir m_dir;
    // A phone path is appended to this folder as it is, so "/sdcard/a.jpg" lies at m_phone +
    // "/sdcard/a.jpg". It carries no closing slash because phone paths begin with one.
    QString m_phone;   // the phone's storage
};

void AdbMediaWorkersTest::initTestCase()
{
    // Signals that carry this enum can be queued between threads or recorded by a spy only when
    // the type is known to Qt's meta-type system, so it is registered before any worker exists.
    qRegisterMetaType<QProcess::ProcessError>();
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    m_phone = m_dir.filePath(QStringLiteral("phone"));
    QDir().mkpath(m_phone);
}

// Qt Test calls this before each test function and again before each data row. A row that replaces
// the adb rules or deselects the phone therefore leaves nothing of that behind for the next one,
// and the counts of adb calls start from zero.
void AdbMediaWorkersTest::init()
{
    m_env->adb().setRules({FakeAdb::pushToPhone(m_phone), FakeAdb::pullFromPhone(m_phone)});
    m_env->adb().clearCalls();
    pictureList.clear();
    selectPhone(true);
}

// Writes a real JPEG of the given size, because the thumbnail code has to read true dimensions
// from the pulled file; the colour does not matter. A failed save only prints a warning, and the
// test then fails at its own comparison.
QString AdbMediaWorkersTest::phoneFile(const QString &phonePath, const QSize &size)
{
    const QString file = m_phone + phonePath;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(file, "jpg"))
        qWarning("cannot write %s", qPrintable(file));
    return file;
}

// The name may contain folders, which are created on the way. It may also begin with "phone/",
// which puts the file into the phone's storage, since m_phone lies in the same temporary folder;
// exportStepsInOrder() uses this for a song.
QString AdbMediaWorkersTest::localFile(const QString &name, const QByteArray &bytes)
{
    const QString file = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return file;
}

// The expected sizes follow from a box of 190 x 136 that the thumbnail has to cover: the larger of
// the two scale factors is taken and fractions are cut off. For 1280 x 720 the factors are
// 190/1280 = 0.148 and 136/720 = 0.189; the second wins and gives 241.8 x 136, so 241 x 136.
void AdbMediaWorkersTest::thumbnailSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("taller than wide") << QSize(380, 400) << QSize(190, 200);
    // Covering the box can also enlarge: the height of 68 needs a factor of 2, which doubles the
    // width as well, to 2176.
    QTest::newRow("a long strip") << QSize(1088, 68) << QSize(2176, 136);
    QTest::newRow("landscape") << QSize(1280, 720) << QSize(241, 136);
    QTest::newRow("portrait") << QSize(720, 1280) << QSize(190, 337);
    // An invalid QSize stands for "no thumbnail needed". It is the answer when neither side
    // exceeds the box, and also for a picture without a size.
    QTest::newRow("exactly the box") << QSize(190, 136) << QSize();
    QTest::newRow("smaller") << QSize(100, 50) << QSize();
    // A single side over the limit is enough: 191 is wider than 190, so the factor becomes 136/20
    // = 6.8 and the width 1298.8, cut to 1298.
    QTest::newRow("one side over") << QSize(191, 20) << QSize(1298, 136);
    QTest::newRow("not a picture") << QSize() << QSize();
}

void AdbMediaWorkersTest::thumbnailSizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, thumbnail);
    QCOMPARE(pictureThumbnailSize(picture), thumbnail);
}

// Each row is one answer of adb, and the two flags tell whether it counts as a finished push and
// as a finished pull. A copy counts when the exit status is 0 and the summary on stdout names the
// direction that was asked for, so a pushed file is no proof of a pull.
void AdbMediaWorkersTest::adbAnswers_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<bool>("pushed");
    QTest::addColumn<bool>("pulled");
    QTest::newRow("push") << 0 << QByteArray("/h/a b.jpg: 1 file pushed, 0 skipped. 3.2 MB/s (1024 bytes in 0.001s)\n")
                          << QByteArray() << true << false;
    QTest::newRow("pull") << 0 << QByteArray("/sdcard/a.jpg: 1 file pulled, 0 skipped. 0.9 MB/s (5 bytes in 0.1s)\n")
                          << QByteArray() << false << true;
    QTest::newRow("folder pull") << 0 << QByteArray("/sdcard/d/: 3 files pulled, 0 skipped.\n") << QByteArray() << false
                                 << true;
    QTest::newRow("failure") << 1 << QByteArray()
                             << QByteArray("adb: error: failed to copy 'a' to '/sdcard/a': remote Permission denied\n")
                             << false << false;
    // Status 0 alone is not enough: without the summary line on stdout the copy counts as failed.
    QTest::newRow("an old client's rate on stderr") << 0 << QByteArray() << QByteArray("12 KB/s (1024 bytes in 0.1s)\n")
                                                    << false << false;
    QTest::newRow("status 1 despite the line") << 1 << QByteArray("a: 1 file pushed, 0 skipped.\n") << QByteArray()
                                               << false << false;
}

void AdbMediaWorkersTest::adbAnswers()
{
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(bool, pushed);
    QFETCH(bool, pulled);
    QCOMPARE(adbCopySucceeded(exitCode, out, err, QStringLiteral("pushed")), pushed);
    QCOMPARE(adbCopySucceeded(exitCode, out, err, QStringLiteral("pulled")), pulled);
    // These three checks do not depend on the data row. An install needs status 0 and a real
    // success line; the third text has status 0 and contains the word "Success", but inside a
    // failure reason, so a plain search for the word would accept it.
    QVERIFY(adbReportedSuccess(0, "Performing Streamed Install\nSuccess\n"));
    QVERIFY(!adbReportedSuccess(1, "Performing Streamed Install\n"));
    QVERIFY(!adbReportedSuccess(0, "Failure [INSTALL_FAILED_NO_Success]\n"));
}

void AdbMediaWorkersTest::thumbnailsOfPulledPictures()
{
    phoneFile(QStringLiteral("/sdcard/DCIM/Camera/大 图.jpg"), QSize(1280, 720));
    phoneFile(QStringLiteral("/sdcard/DCIM/Camera/small one.jpg"), QSize(120, 90));
    phoneFile(QStringLiteral("/sdcard/Pictures/tall.jpg"), QSize(720, 1280));
    pictureList.replace({picture("11", "/sdcard/DCIM/Camera/大 图.jpg"), picture("12", "/sdcard/DCIM/Camera/small one.jpg"),
                         picture("13", "/sdcard/Pictures/tall.jpg"), picture("14", "/sdcard/gone.jpg")});
    AdbMediaPull worker;
    QSignalSpy steps(&worker, &AdbMediaPull::signalAdbPullMediaStep);
    // Six ids go in and four steps come out: the empty id and "99", which is not in pictureList,
    // are passed over without a signal, whereas "14" is known but has no file on the phone and is
    // reported as an error.
    QVERIFY(worker.setRequest(TRADE_IMAGE_GETPHOTOS, {"11", "", "99", "12", "13", "14"}));
    worker.start();
    QVERIFY(worker.wait(20000));

    QCOMPARE(steps.size(), 4);
    // The second picture, 120 x 90, fits into the box, so the pulled file itself is reported in
    // its own size; the other two are scaled down.
    const QList<QSize> sizes = {QSize(241, 136), QSize(120, 90), QSize(190, 337)};
    const QStringList ids = {"11", "12", "13"};
    QSet<QString> paths;
    for (int i = 0; i < 3; ++i) {
        const QStringList data = steps.at(i).at(2).toStringList();
        QVERIFY(!steps.at(i).at(0).toBool());
        QCOMPARE(steps.at(i).at(1).toInt(), int(TRADE_IMAGE_GETPHOTOS));
        QCOMPARE(data.value(0), ids.at(i));
        QVERIFY2(data.value(1).startsWith(m_env->tmpDir() + "/"), qPrintable(data.value(1)));
        QCOMPARE(QImage(data.value(1)).size(), sizes.at(i));
        // The small picture is reported under the name of the pulled file, so the check for
        // owner-only rights applies to the generated thumbnails.
        if (QFileInfo(data.value(1)).fileName().startsWith("nail"))   // the user's picture, for the owner only
            QCOMPARE(modeOf(data.value(1)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        paths << data.value(1);
    }
    QCOMPARE(paths.size(), 3);   // pulled in one millisecond or not, every picture has its own file
    QVERIFY(QFileInfo(steps.at(0).at(2).toStringList().value(1)).fileName().startsWith("nailsd"));
    // The picture that is not on the phone is reported as failed, not as a thumbnail.
    QCOMPARE(steps.at(3).at(0).toBool(), true);
    QCOMPARE(steps.at(3).at(2).toStringList(), (QStringList{"14", ""}));

    // The phone path reached adb as one argument, blanks and Chinese characters intact.
    const QList<QStringList> calls = m_env->adb().calls();
    // One pull for each known id, the failing one included; the two ids that were passed over cost
    // no call.
    QCOMPARE(calls.size(), 4);
    // The comparison stops after four arguments because the fifth, the local target, has a name
    // generated for each picture.
    QCOMPARE(calls.at(0).mid(0, 4), (QStringList{"-s", "SER1", "pull", "/sdcard/DCIM/Camera/大 图.jpg"}));
}

void AdbMediaWorkersTest::thumbnailPassStops()
{
    phoneFile(QStringLiteral("/sdcard/a.jpg"), QSize(50, 50));
    pictureList.replace({picture("1", "/sdcard/a.jpg")});
    AdbMediaPull worker;
    QSignalSpy steps(&worker, &AdbMediaPull::signalAdbPullMediaStep);
    // Set up for a refresh of the pictures page: the request clears the stop, the reload sets it.
    worker.slotCurrentDevicesChanged();
    QVERIFY(worker.setRequest(TRADE_IMAGE_GETIMGLIB, {"1"}));
    // A reload of the music page is not this worker's concern, so the run goes through and
    // delivers its one step.
    worker.slotGetRefreshment(false, TRADE_VL_REQUEST_MUSIC, {});
    worker.start();
    QVERIFY(worker.wait(20000));
    QCOMPARE(steps.size(), 1);
    QVERIFY(worker.setRequest(TRADE_IMAGE_GETIMGLIB, {"1"}));
    // The same call for the picture page sets the stop after the request was accepted; the run
    // then ends without a new step, and the count stays at 1.
    worker.slotGetRefreshment(false, TRADE_VL_REQUEST_PICTURE, {});
    worker.start();
    QVERIFY(worker.wait(20000));
    QCOMPARE(steps.size(), 1);
    // Without a phone nothing runs.
    selectPhone(false);
    // The new request clears the stop left by the second run, so the missing phone is the one
    // reason why this run does nothing.
    QVERIFY(worker.setRequest(TRADE_IMAGE_GETIMGLIB, {"1"}));
    worker.start();
    QVERIFY(worker.wait(20000));
    QCOMPARE(steps.size(), 1);
    // Counted over the three runs: the first one pulled, and the other two ended before they asked
    // adb for anything.
    QCOMPARE(m_env->adb().calls().size(), 1);
}

// The ids of the request play no part here: the pass walks pictureList itself and leaves out the
// camera folder under both of its mount paths and the third folder, so pictures 4 and 5 remain.
void AdbMediaWorkersTest::otherFolderThumbnailsSkipCameraFolders()
{
    phoneFile(QStringLiteral("/sdcard/DCIM/Camera/c.jpg"), QSize(400, 300));
    phoneFile(QStringLiteral("/mnt/sdcard/DCIM/Camera/m.jpg"), QSize(400, 300));
    phoneFile(QStringLiteral("/sdcard/wandoujia/w.jpg"), QSize(400, 300));
    phoneFile(QStringLiteral("/sdcard/Pictures/p.jpg"), QSize(400, 300));
    phoneFile(QStringLiteral("/sdcard/Pictures/q.jpg"), QSize(191, 136));
    pictureList.replace({picture("1", "/sdcard/DCIM/Camera/c.jpg"), picture("2", "/mnt/sdcard/DCIM/Camera/m.jpg"),
                         picture("3", "/sdcard/wandoujia/w.jpg"), picture("4", "/sdcard/Pictures/p.jpg"),
                         picture("5", "/sdcard/Pictures/q.jpg")});
    AdbMediaPull worker;
    QSignalSpy steps(&worker, &AdbMediaPull::signalAdbPullMediaStep);
    QVERIFY(worker.setRequest(TRADE_IMAGE_GETIMGLIB, {}));
    // Called directly on the test's thread, not through start(), so the steps are complete when
    // the call returns and no wait is needed.
    worker.otherFolderThumbnails();
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps.at(0).at(2).toStringList().value(0), QStringLiteral("4"));
    // This pass scales to the height of 136 alone: 400 x 300 gives 181.3 x 136, cut to 181.
    // Covering the box of pictureThumbnailSize() would have given 190 x 142.
    QCOMPARE(QImage(steps.at(0).at(2).toStringList().value(1)).size(), QSize(181, 136));
    QCOMPARE(modeOf(steps.at(0).at(2).toStringList().value(1)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // 191 x 136 is below the height at which a thumbnail is made: the pulled file is shown.
    QCOMPARE(QImage(steps.at(1).at(2).toStringList().value(1)).size(), QSize(191, 136));
    QVERIFY(steps.at(1).at(2).toStringList().value(1).endsWith(".jpg"));
}

// Export and import read their arguments differently: an export gets the target folder followed by
// picture ids, an import gets local paths. One worker serves both requests, one after the other,
// with wait() between them.
void AdbMediaWorkersTest::exportAndImportByIds()
{
    phoneFile(QStringLiteral("/sdcard/DCIM/Camera/春 天.jpg"), QSize(40, 30));
    // The second path begins with a dash, which a command line would take for an option.
    pictureList.replace({picture("7", "/sdcard/DCIM/Camera/春 天.jpg"), picture("8", "-rf.jpg")});
    const QString target = m_dir.filePath(QStringLiteral("export by id"));
    QDir().mkpath(target);
    AdbMediaPull worker;
    QVERIFY(worker.setRequest(TRADE_IMAGE_PHOTOEXPORT, {target, "7", "", "8"}));
    worker.start();
    QVERIFY(worker.wait(20000));
    QVERIFY(QFile::exists(target + QStringLiteral("/春 天.jpg")));
    // A path that adb would read as an option is never handed to it.
    QCOMPARE(m_env->adb().calls().size(), 1);

    const QString local = localFile(QStringLiteral("to the phone/新 照片.jpg"), "jpeg bytes");
    QVERIFY(worker.setRequest(TRADE_IMAGE_PHOTOIMPORT, {local}));
    worker.start();
    QVERIFY(worker.wait(20000));
    // The import names no target; the picture lands in /sdcard/DCIM/ under its own file name.
    QFile pushed(m_phone + QStringLiteral("/sdcard/DCIM/新 照片.jpg"));
    QVERIFY(pushed.open(QIODevice::ReadOnly));
    QCOMPARE(pushed.readAll(), QByteArray("jpeg bytes"));
}

void AdbMediaWorkersTest::pictureImportPushesAndReportsTheItem()
{
    // The blanks test how arguments are passed to adb, and the quotation marks test the JSON of
    // the reported item, which would no longer parse if they were not escaped.
    const QString local = localFile(QStringLiteral("my pictures/夏 日 \"1\".jpg"), "0123456789");
    ImExportJob job(TRADE_IMAGE_PHOTOIMPORT, {local});
    QVERIFY(job.ended());   // the job ended and the worker deleted itself

    QCOMPARE(job.imported.size(), 1);
    // The first value is an error flag, so false means that the import succeeded.
    QCOMPARE(job.imported.at(0), (QList<QVariant>{false, int(TRADE_IMAGE_PHOTOIMPORT)}));
    QCOMPARE(job.steps.size(), 1);
    const QStringList data = job.steps.at(0).at(2).toStringList();
    // The step carries two strings: the phone folder the picture went to, and the new list item as
    // JSON text.
    QCOMPARE(data.value(0), QStringLiteral("/sdcard/DCIM/"));
    QJsonParseError error;
    const QJsonObject item = QJsonDocument::fromJson(data.value(1).toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(item.value("path").toString(), QStringLiteral("/sdcard/DCIM/夏 日 \"1\".jpg"));
    QCOMPARE(item.value("displayName").toString(), QStringLiteral("夏 日 \"1\".jpg"));
    QCOMPARE(item.value("localpath").toString(), local);
    // The size in bytes of the local file, ten digits here.
    QCOMPARE(item.value("size").toInt(), 10);
    // The id has to be a JSON number while isSelect is a string; a reader that expects these types
    // would get empty values from the other form.
    QVERIFY(item.value("id").isDouble());
    QCOMPARE(item.value("isSelect").toString(), QStringLiteral("0"));

    QFile pushed(m_phone + QStringLiteral("/sdcard/DCIM/夏 日 \"1\".jpg"));
    QVERIFY(pushed.open(QIODevice::ReadOnly));
    QCOMPARE(pushed.readAll(), QByteArray("0123456789"));
    const QList<QStringList> calls = m_env->adb().calls();
    QCOMPARE(calls.size(), 1);
    // The whole call is compared: the target is the full file path, not just the folder, and the
    // quotation marks arrive without any shell escaping.
    QCOMPARE(calls.at(0), (QStringList{"-s", "SER1", "push", local, "/sdcard/DCIM/夏 日 \"1\".jpg"}));
}

void AdbMediaWorkersTest::failingPushReportsFailure_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("missingFile");
    QTest::addColumn<bool>("noClient");
    QTest::newRow("phone refuses") << true << false << false;
    QTest::newRow("no such file") << false << true << false;
    QTest::newRow("adb cannot start") << false << false << true;
}

// Three different causes must end alike: one import signal with the error flag set, no step with a
// new item, and a worker that still deletes itself.
void AdbMediaWorkersTest::failingPushReportsFailure()
{
    QFETCH(bool, refused);
    QFETCH(bool, missingFile);
    QFETCH(bool, noClient);
    if (refused)
        m_env->adb().setRules({FakeAdb::pushFails()});
    const QString client = m_env->adb().clientPath();
    // Moving the client away makes the process fail to start, which is another path through the
    // worker than a client that runs and returns an error.
    if (noClient)
        QFile::rename(client, client + ".away");
    const QString local = missingFile ? m_dir.filePath("nothing here.jpg") : localFile("a b.jpg", "x");
    ImExportJob job(TRADE_IMAGE_PHOTOIMPORT, {local});
    QVERIFY(job.ended());
    // The client is put back before the results are compared, because a failing QCOMPARE leaves
    // the function at once and the later tests use the same client.
    if (noClient)
        QFile::rename(client + ".away", client);
    QCOMPARE(job.imported.size(), 1);
    QCOMPARE(job.imported.at(0), (QList<QVariant>{true, int(TRADE_IMAGE_PHOTOIMPORT)}));
    QVERIFY(job.steps.isEmpty());
    QVERIFY(!QFile::exists(m_phone + "/sdcard/DCIM/a b.jpg"));
}

// A song goes to /sdcard/music/ and ends with the import signal alone; unlike a picture import it
// emits no step with a list item.
void AdbMediaWorkersTest::songImport()
{
    const QString local = localFile(QStringLiteral("songs/月 光.mp3"), "ID3");
    ImExportJob job(TRADE_AUDIO_IMPORT, {local});
    QVERIFY(job.ended());
    QCOMPARE(job.imported.size(), 1);
    QCOMPARE(job.imported.at(0), (QList<QVariant>{false, int(TRADE_AUDIO_IMPORT)}));
    QVERIFY(job.steps.isEmpty());
    QVERIFY(QFile::exists(m_phone + QStringLiteral("/sdcard/music/月 光.mp3")));
}

void AdbMediaWorkersTest::exportStepsInOrder()
{
    const QString p1 = QStringLiteral("/sdcard/music/一 首.mp3");
    const QString p3 = QStringLiteral("/sdcard/music/gone.mp3");
    // Placed through localFile() because the content has to be known text for the comparison of
    // the copy, not an image.
    localFile(QStringLiteral("phone") + p1, "song one");
    const QString target = m_dir.filePath(QStringLiteral("exported songs"));
    QDir().mkpath(target);
    // The target folder comes first, then five phone paths: one good, one empty, one missing on
    // the phone and two that may not be handed to adb.
    ImExportJob job(TRADE_AUDIO_EXPORT, {target, p1, "", p3, "/sdcard/music/..", "-a"});
    QVERIFY(job.ended());   // the export ends its thread too
    // Steps are numbered from 1 by position in the request, and the empty path keeps its number 2
    // and counts as ok. A failure does not stop the run. The closing step "-1" is ok even though
    // three of the paths failed, so it marks the end and not the result.
    const QList<QStringList> expected = {{"ok", "60033", "1", p1},
                                         {"ok", "60033", "2", ""},
                                         {"error", "60033", "3", p3},
                                         {"error", "60033", "4", "/sdcard/music/.."},
                                         {"error", "60033", "5", "-a"},
                                         {"ok", "60033", "-1", ""}};
    QCOMPARE(stepsOf(job.steps), expected);
    QCOMPARE(job.exported.size(), 1);
    QFile copy(target + QStringLiteral("/一 首.mp3"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("song one"));
    // Neither the folder's parent nor an option ever reached adb.
    QCOMPARE(m_env->adb().calls().size(), 2);
}

// Without a selected phone the export gives no step, no closing "-1" and no export signal; the end
// of the worker is the one thing that can be waited for.
void AdbMediaWorkersTest::exportStopsWithoutAPhone()
{
    selectPhone(false);
    ImExportJob job(TRADE_IMAGE_PHOTOEXPORT, {m_dir.path(), "/sdcard/a.jpg"});
    QVERIFY(job.ended());
    QVERIFY(job.steps.isEmpty());
    QVERIFY(job.exported.isEmpty());
}

void AdbMediaWorkersTest::installLeavesThePackageAlone()
{
    // Replaces aapt by a script that prints a fixed package line; the worker takes the name
    // com.example.app from it and signals it after the install.
    QFile aapt(m_env->adbDir() + QStringLiteral("/aapt"));
    QVERIFY(aapt.open(QIODevice::WriteOnly));
    aapt.write("#!/bin/sh\necho \"package: name='com.example.app' versionCode='3' versionName='1.0'\"\n");
    // The file has to be closed before it is run: the text must be on disk, and Linux refuses to
    // execute a file that is still open for writing.
    aapt.close();
    aapt.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env->adb().setRules({FakeAdb::installSucceeds()});
    const QString package = localFile(QStringLiteral("apps/我的 应用.apk"), "PK package");
    ImExportJob job(MARKET_APP_IMPORT, {package});
    QVERIFY(job.ended());
    QCOMPARE(stepsOf(job.steps), (QList<QStringList>{{"ok", "40036", "Performing Streamed Install\nSuccess\n"}}));
    QCOMPARE(job.names.size(), 1);
    QCOMPARE(job.names.at(0), (QList<QVariant>{1, QStringLiteral("com.example.app")}));
    QCOMPARE(m_env->adb().calls(), (QList<QStringList>{{"-s", "SER1", "install", "-r", package}}));
    // The folder must hold the package under its old name and nothing else, so neither a renamed
    // copy nor a leftover is accepted. failedInstallCarriesTheReason() writes big.apk into the
    // same folder and therefore has to run later.
    QCOMPARE(QDir(QFileInfo(package).absolutePath()).entryList(QDir::Files), QStringList{"我的 应用.apk"});
}

void AdbMediaWorkersTest::failedInstallCarriesTheReason()
{
    m_env->adb().setRules({FakeAdb::installFails(QStringLiteral("INSTALL_FAILED_INSUFFICIENT_STORAGE"))});
    const QString package = localFile(QStringLiteral("apps/big.apk"), "PK");
    ImExportJob job(MARKET_APP_IMPORT, {package});
    QVERIFY(job.ended());
    QCOMPARE(job.steps.size(), 1);
    QCOMPARE(job.steps.at(0).at(0).toBool(), true);
    // The step carries adb's output as its first string, so the screen can show the reason in
    // brackets.
    QVERIFY(job.steps.at(0).at(2).toStringList().value(0).contains("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"));
    // No package name is signalled for an app that was not installed.
    QVERIFY(job.names.isEmpty());
    QVERIFY(QFile::exists(package));
}

// The worker sends one request at a time through the function it was given, and each answer
// triggers the next request. The test plays the agent: it records what is sent and calls the
// answer slot by hand.
void AdbMediaWorkersTest::agentPullChain()
{
    pictureList.replace({picture("1", "/sdcard/a.jpg"), picture("2", "/sdcard/b.jpg"), picture("3", "/sdcard/c 图.jpg")});
    QList<QStringList> sent;
    QPointer<GetPicByAp> worker = new GetPicByAp([&sent](int code, const QStringList &args) {
        sent << (QStringList{QString::number(code)} + args);
    });
    QSignalSpy steps(worker.data(), &GetPicByAp::signalAdbPullMediaStep);
    worker->setRequest(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {"1", "missing", "", "2", "3"});
    worker->start();
    // The first request may come some time after start(), hence the waiting comparison. The later
    // ones are sent from within the answer slot, so plain comparisons follow.
    QTRY_COMPARE(sent.size(), 1);
    const QString tmp = m_env->tmpDir();
    QCOMPARE(sent.at(0), (QStringList{"160010", "/sdcard/a.jpg", tmp, "160010"}));
    // An answer of another request changes nothing.
    worker->slotResponseDataReady(false, TRADE_IMAGE_GETORIGINALIMG, {"/x"});
    QCOMPARE(sent.size(), 1);
    worker->slotResponseDataReady(false, TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {tmp + "/a.jpg"});
    // The unknown and the empty id are passed over.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).value(1), QStringLiteral("/sdcard/b.jpg"));
    // An error answer for picture 2 produces no step but still moves the chain on to picture 3;
    // otherwise one bad picture would hold up the rest.
    worker->slotResponseDataReady(true, TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {});
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(2).value(1), QStringLiteral("/sdcard/c 图.jpg"));
    worker->slotResponseDataReady(false, TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {tmp + "/c 图.jpg"});
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 10000);
    // The second string is the picture's id and the third the local file named in the answer;
    // picture 2 is absent because its answer was an error.
    QCOMPARE(stepsOf(steps), (QList<QStringList>{{"ok", "160010", "1", tmp + "/a.jpg"},
                                                  {"ok", "160010", "3", tmp + "/c 图.jpg"}}));
    QCOMPARE(sent.size(), 3);
}

void AdbMediaWorkersTest::agentPullEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("pictures page reloads") << "refresh";
    QTest::newRow("phone changes") << "phone";
    QTest::newRow("phone gone before the next") << "unplugged";
    QTest::newRow("no pictures") << "empty";
}

// Each row ends the chain in another way, and in each the worker has to delete itself although its
// list of ids is not finished.
void AdbMediaWorkersTest::agentPullEnds()
{
    QFETCH(QString, how);
    // In the "empty" row init() has left pictureList empty, so both ids are unknown, nothing is
    // sent and the worker ends by itself.
    if (how != QLatin1String("empty"))
        pictureList.replace({picture("1", "/sdcard/a.jpg"), picture("2", "/sdcard/b.jpg")});
    int sent = 0;
    QPointer<GetPicByAp> worker = new GetPicByAp([&sent](int, const QStringList &) { ++sent; });
    QSignalSpy steps(worker.data(), &GetPicByAp::signalAdbPullMediaStep);
    worker->setRequest(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {"1", "2"});
    worker->start();
    if (how == QLatin1String("empty")) {
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 10000);
        QCOMPARE(sent, 0);
        return;
    }
    QTRY_COMPARE(sent, 1);
    if (how == QLatin1String("refresh")) {
        worker->slotGetRefreshment(false, TRADE_VL_REQUEST_MUSIC, {});
        // A reload of another page must leave the chain waiting for its answer.
        QVERIFY(!worker->isDone());
        worker->slotGetRefreshment(false, TRADE_VL_REQUEST_PICTURE, {});
    } else if (how == QLatin1String("phone")) {
        worker->slotCurrentDevicesChanged();
    } else {
        selectPhone(false);
        // The answer to the first request still counts and is reported; the missing phone is
        // noticed when the second request would be due.
        worker->slotResponseDataReady(false, TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {"/t/a.jpg"});
    }
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 10000);
    // A late answer reaches nobody, and no further request went out.
    QCOMPARE(sent, 1);
    // One step in the "unplugged" row, for the picture that had already arrived; the other two
    // rows end before any answer was given.
    QCOMPARE(steps.size(), how == QLatin1String("unplugged") ? 1 : 0);
}

// The tests need an event loop but no screen, and QImage works without a GUI application.
QTEST_GUILESS_MAIN(AdbMediaWorkersTest)
#include "tst_adbmediaworkers.moc"
