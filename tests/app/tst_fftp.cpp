// The FTP picture worker against a real FTP server (pyftpdlib on loopback): deletes in order, each
// notice after the server removed the file; failures of one picture (no such id, an empty id, a
// file the server cannot delete) leave the others going; a wrong password answers every picture
// with the error flag; the library copy skips both camera folders, names its copies inside the
// temporary folder and replaces an older copy instead of adding to it.
#include "agent/reply/resultstores.h"
#include "app/commandtable.h"
#include "core/appenv.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "ftpserverprocess.h"
#include "media/fftp.h"
#include "tasktestsupport.h"
#include "testsupport.h"

#include <QPointer>
#include <QtTest>

using testsupport::FtpServerProcess;
using testsupport::TaskTestEnv;

namespace {

struct Notice
{
    bool error = false;
    int code = 0;
    QStringList data;
    bool fileLeft = false;   // for a delete: whether the server still had the file when it came
};

STUTAIMAGE phonePicture(const QString &id, const QString &folder, const QString &name)
{
    STUTAIMAGE picture;
    picture.id = id;
    picture.displayName = name;
    picture.folder = folder;
    picture.path = folder + name;
    return picture;
}

} // namespace

class FFtpTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void localCopyName_data();
    void localCopyName();
    void deletesInOrder();
    void failedPicturesLeaveTheOthersGoing();
    void wrongPasswordAnswersEveryPicture();
    void libraryCopySkipsTheCameraFolders();
    void copyOfAnUnknownPictureIsEmpty();
    void screensDeleteThroughTheUiRow();

private:
    // Runs the worker to its end; the notices in the order they came.
    QList<Notice> run(int code, const QStringList &ids);
    QString onServer(const QString &phonePath) const { return m_server->root() + phonePath; }
    void putOnServer(const QString &phonePath, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(onServer(phonePath)).absolutePath());
        QVERIFY(FtpServerProcess::writeFile(onServer(phonePath), data));
    }

    QString tmpDir() const { return m_folder->path() + QStringLiteral("/tmp"); }

    std::unique_ptr<testsupport::AppFolder> m_folder;
    std::unique_ptr<FtpServerProcess> m_server;
};

void FFtpTest::initTestCase()
{
    m_folder = std::make_unique<testsupport::AppFolder>(
        QByteArrayLiteral("[SYSTEM]\n<SYSINFO>\nTMPDIR = ${MARLO_HOME}/tmp\n<TRACE>\nLEVEL = 0\n"
                          "PATH = ${MARLO_HOME}/trace\n<SETTING>\nFTPUSER = ")
        + FtpServerProcess::user + QByteArrayLiteral("\nFTPPASSWORD = -\nFTPCONNECTSECS = 5\nFTPSTALLSECS = 5\n"));
    setupAppEnvironment(m_folder->path());
    AppSysInit("marlo");
    QCOMPARE(loadSysCfgValues(), 0);
    QCOMPARE(sysInfoPaths().tmpDir, tmpDir());
    m_server = std::make_unique<FtpServerProcess>();
    QVERIFY(m_server->isRunning());
    setAgentHost(QStringLiteral("127.0.0.1"));
}

void FFtpTest::init()
{
    QCOMPARE(SetSysCfgString("SYSTEM", "SETTING", "FTPPASSWORD", QLatin1String(FtpServerProcess::password)), 0);
    pictureList.replace({phonePicture("11", "/sdcard/DCIM/Camera/", "IMG_1.jpg"),
                         phonePicture("12", "/sdcard/Pictures/", QStringLiteral("海 边.jpg")),
                         phonePicture("13", "/mnt/sdcard/DCIM/Camera/", "IMG_3.jpg"),
                         phonePicture("14", "/sdcard/Download/", "w (1).jpg")});
    QDir(m_server->sdcard()).removeRecursively();
    QDir().mkpath(m_server->sdcard());
    QDir(tmpDir()).removeRecursively();
}

QList<Notice> FFtpTest::run(int code, const QStringList &ids)
{
    QList<Notice> notices;
    QPointer<FFtp> ftp = new FFtp;
    ftp->setServerPort(m_server->port());
    ftp->setRequest(code, ids);
    const QList<STUTAIMAGE> pictures = pictureList.snapshot();
    connect(ftp, &FFtp::signalFTPMediaStep, this, [&](bool error, int notice, const QStringList &data) {
        bool left = false;
        for (const STUTAIMAGE &picture : pictures)
            if (picture.id == data.value(0))
                left = QFile::exists(onServer(picture.path));
        notices << Notice{error, notice, data, left};
    });
    ftp->start();
    // The worker lets go of itself, and of its connection, after the last picture.
    if (!QTest::qWaitFor([&] { return ftp.isNull(); }, 30000))
        qWarning("the FTP worker did not finish");
    return notices;
}

void FFtpTest::localCopyName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("copy");
    QTest::newRow("plain") << "/sdcard/Pictures/" << "a.jpg" << "_sdcard_Pictures_a.jpg";
    QTest::newRow("blanks and Chinese") << "/sdcard/我的 图/" << "海 边.jpg" << "_sdcard_我的 图_海 边.jpg";
    QTest::newRow("name climbing out") << "/sdcard/x/" << "../../etc/passwd" << "_sdcard_x_.._.._etc_passwd";
    QTest::newRow("nothing but ..") << "" << ".." << "";
    QTest::newRow("nothing but .") << "" << "." << "";
    QTest::newRow("nothing at all") << "" << "" << "";
}

void FFtpTest::localCopyName()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, copy);
    QCOMPARE(FFtp::localCopyName(phonePicture("1", folder, name)), copy);
}

void FFtpTest::deletesInOrder()
{
    for (const STUTAIMAGE &picture : pictureList.snapshot())
        putOnServer(picture.path, "jpeg " + picture.id.toUtf8());
    const QList<Notice> notices = run(30070, {"12", "11", "14"});
    QCOMPARE(notices.size(), 3);
    const QStringList order{"12", "11", "14"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(notices.at(i).error, false);
        QCOMPARE(notices.at(i).code, 30070);
        QCOMPARE(notices.at(i).data, QStringList{order.at(i)});
        QVERIFY2(!notices.at(i).fileLeft, "a notice came before the server removed the file");
    }
    QVERIFY(!QFile::exists(onServer("/sdcard/Pictures/海 边.jpg")));
    QVERIFY(QFile::exists(onServer("/mnt/sdcard/DCIM/Camera/IMG_3.jpg")));
}

void FFtpTest::failedPicturesLeaveTheOthersGoing()
{
    putOnServer("/sdcard/DCIM/Camera/IMG_1.jpg", "one");
    putOnServer("/sdcard/Download/w (1).jpg", "four");
    // 12's file is not on the server, so its DELE fails; 99 names no picture.
    const QList<Notice> notices = run(30070, {"11", "", "99", "12", "14"});
    QList<QPair<QString, bool>> got;
    for (const Notice &notice : notices) {
        QCOMPARE(notice.code, 30070);
        QCOMPARE(notice.data.size(), 1);
        got << qMakePair(notice.data.first(), notice.error);
    }
    const QList<QPair<QString, bool>> expected{{"11", false}, {"", true}, {"99", true}, {"12", true}, {"14", false}};
    QCOMPARE(got, expected);
    QVERIFY(!QFile::exists(onServer("/sdcard/Download/w (1).jpg")));
}

void FFtpTest::wrongPasswordAnswersEveryPicture()
{
    for (const STUTAIMAGE &picture : pictureList.snapshot())
        putOnServer(picture.path, "jpeg");
    QCOMPARE(SetSysCfgString("SYSTEM", "SETTING", "FTPPASSWORD", QStringLiteral("not-the-password")), 0);
    const QList<Notice> notices = run(30070, {"11", "12", "14"});
    QCOMPARE(notices.size(), 3);
    const QStringList order{"11", "12", "14"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(notices.at(i).error, true);
        QCOMPARE(notices.at(i).data, QStringList{order.at(i)});
        QVERIFY(notices.at(i).fileLeft);
    }
}

void FFtpTest::libraryCopySkipsTheCameraFolders()
{
    const QByteArray sea = "sea picture";
    for (const STUTAIMAGE &picture : pictureList.snapshot())
        if (picture.id != QLatin1String("14"))   // 14 is missing on the phone's server
            putOnServer(picture.path, picture.id == QLatin1String("12") ? sea : QByteArray("camera"));
    // An older, longer copy of the same name is replaced, not added to.
    const QString copy = tmpDir() + QStringLiteral("/_sdcard_Pictures_海 边.jpg");
    QDir().mkpath(tmpDir());
    TaskTestEnv::write(copy, QByteArray(4000, 'x'));

    FFtp probe;
    probe.setRequest(60030, {"11", "13"});
    QCOMPARE(probe.ids(), QStringList({"12", "14"}));

    const QList<Notice> notices = run(60030, {});
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices.at(0).error, false);
    QCOMPARE(notices.at(0).code, 60029);
    QCOMPARE(notices.at(0).data, QStringList({"12", copy}));
    QCOMPARE(TaskTestEnv::readAll(copy), sea);
    QCOMPARE(QFileInfo(copy).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(notices.at(1).error, false);
    QCOMPARE(notices.at(1).code, 60029);
    QCOMPARE(notices.at(1).data, QStringList({"14", ""}));
    // Nothing of the camera folders was fetched.
    QCOMPARE(QDir(tmpDir()).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
}

void FFtpTest::copyOfAnUnknownPictureIsEmpty()
{
    putOnServer("/sdcard/DCIM/Camera/IMG_1.jpg", "one");
    const QList<Notice> notices = run(60029, {"77", "11"});
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices.at(0).data, QStringList({"77", ""}));
    QCOMPARE(notices.at(1).data,
             QStringList({"11", tmpDir() + QStringLiteral("/_sdcard_DCIM_Camera_IMG_1.jpg")}));
}

void FFtpTest::screensDeleteThroughTheUiRow()
{
    // The row talks to the agent's own port, where nothing listens here: the picture is still
    // answered, with the error flag, on the screens' notice signal.
    QList<Notice> notices;
    UiRequestTargets targets;
    targets.notifyUI = [&](bool error, int code, const QStringList &data) { notices << Notice{error, code, data}; };
    const bool flag = false;
    const CommandTable table = buildUiRequestTable(targets, &flag);
    QVERIFY(table.dispatch(30070, {"12"}));
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 15000);
    QCOMPARE(notices.first().error, true);
    QCOMPARE(notices.first().code, 30070);
    QCOMPARE(notices.first().data, QStringList{"12"});
}

QTEST_GUILESS_MAIN(FFtpTest)
#include "tst_fftp.moc"
