// The phone's files in the desktop's file manager: the forwards with the fake adb, the gio mount
// with the password only on gio's input, the folder opened; and the real gio with gvfs in a private
// D-Bus session against pyftpdlib.
#include "app/commandtable.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "core/uinotifier.h"
#include "media/ftpconnect.h"
#include "platform/desktopopen.h"

#include "fakes/fakeadb.h"
#include "ftpserverprocess.h"
#include "testsupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using testsupport::FakeAdb;
using testsupport::FtpServerProcess;

// Runs the FtpConnect job, either straight or through the UI request table, and checks what it
// leaves behind: the calls kept by the fake adb, the files written by a gio script, and the
// addresses caught in m_opened. QtTest calls init() before and cleanup() after each test, so
// settings, PATH, opener and selected phone start out the same. The job works asynchronously, so a
// test waits for an opened address, a notice or the job's own destruction before it checks
// anything. The last test uses the installed gio and starts this same program a second time.
class FtpConnectTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sdcardButtonForwardsMountsAndOpens();
    void overWlanNothingIsForwarded();
    void withoutAPhoneNothingRuns();
    void withoutGioATipSaysWhatIsMissing();
    void failedMountIsToldNotOpened();
    void realGioMountsTheServer();

private:
    // A gio in PATH that keeps its arguments and its input.
    void installFakeGio();
    // A gio in PATH that runs the shell script given.
    void installGio(const QByteArray &script);
    QStringList gioArguments() const;
    QByteArray gioInput() const;
    static void selectPhone(const QString &serial);

    std::unique_ptr<FakeAdb> m_adb;
    std::unique_ptr<testsupport::AppFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_bin;  // a fresh PATH folder for each test
    // PATH as init() found it. installGio() builds on this copy and not on the current value, and
    // cleanup() puts it back.
    QByteArray m_path;
    // Filled by the opener set in init(), so no test opens a window on the real desktop.
    QList<QUrl> m_opened;
};

void FtpConnectTest::init()
{
    // Replacing the pointer deletes the previous folder with its gio script and its args, input
    // and calls files, so a test cannot read what an earlier one left.
    m_bin = std::make_unique<QTemporaryDir>();
    m_adb = std::make_unique<FakeAdb>();
    // The wildcards stand for the serial and both ports, so this one rule answers both forwards of
    // a connect.
    m_adb->setRules({FakeAdb::rule({"-s", "*", "forward", "*", "*"}, "")});
    // The fake adb has to exist by now, because its folder is written into ADBDIR. The user and
    // password are the ones the tests look for in the addresses and in gio's input.
    m_folder = std::make_unique<testsupport::AppFolder>(
        QByteArrayLiteral("[SYSTEM]\n<SYSINFO>\nADBDIR = ") + m_adb->dir().toUtf8()
        + QByteArrayLiteral("\n<SETTING>\nFTPUSER = vellumar\nFTPPASSWORD = s3cretPw\n"));
    QCOMPARE(ReadSysCfg(), int(SysCfgOk));
    QCOMPARE(loadSysCfgValues(), 0);
    m_opened.clear();
    // The lambda captures this, so cleanup() must take the opener away again.
    setLocalPathOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    m_path = qgetenv("PATH");
    setAgentHost(QStringLiteral("127.0.0.1"));
}

void FtpConnectTest::cleanup()
{
    setLocalPathOpener({});
    qputenv("PATH", m_path);
    // init() does not reset the selection, so withoutAPhoneNothingRuns() depends on this line when
    // another test has run before it.
    setCurrentDevice(CurrentDevice());
}

void FtpConnectTest::installFakeGio()
{
    installGio("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
               "cat > \"$(dirname \"$0\")/input\"\n");
}

void FtpConnectTest::installGio(const QByteArray &script)
{
    QFile file(m_bin->filePath("gio"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    // Closed before use, since Linux refuses to execute a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The folder goes in front so that this gio wins over an installed one. The rest of PATH
    // stays, because the scripts need dirname and cat.
    qputenv("PATH", m_bin->path().toUtf8() + ':' + m_path);
}

// An empty list means that the fake gio never ran, as it creates the file even without arguments.
// SkipEmptyParts drops the empty piece after the last newline.
QStringList FtpConnectTest::gioArguments() const
{
    QFile file(m_bin->filePath("args"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QByteArray FtpConnectTest::gioInput() const
{
    QFile file(m_bin->filePath("input"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void FtpConnectTest::selectPhone(const QString &serial)
{
    CurrentDevice device;
    device.info.device = serial;
    device.selected = true;
    setCurrentDevice(device);
}

void FtpConnectTest::sdcardButtonForwardsMountsAndOpens()
{
    installFakeGio();
    selectPhone("0123456789ABCDEF");
    const CommandTable table = buildUiRequestTable(UiRequestTargets(), nullptr);
    QVERIFY(table.dispatch(CommandCode::TRADE_VL_SDCARD_MANAGER_OPEN, {"0"}));
    // dispatch() returns before the job is done, so the opened address is polled for.
    QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, 20000);
    QCOMPARE(m_opened.first(), QUrl("ftp://vellumar@127.0.0.1:2121/sdcard/"));

    // Whole lists are compared, so a third adb call or another order of the two forwards fails as
    // well.
    const QList<QStringList> calls = m_adb->calls();
    QCOMPARE(calls, (QList<QStringList>{{"-s", "0123456789ABCDEF", "forward", "tcp:2121", "tcp:2121"},
                                        {"-s", "0123456789ABCDEF", "forward", "tcp:2120", "tcp:2120"}}));
    QCOMPARE(gioArguments(), (QStringList{"mount", "ftp://vellumar@127.0.0.1:2121/"}));
    // The newline ends the answer to gio's password prompt, and nothing else may be sent.
    QCOMPARE(gioInput(), QByteArray("s3cretPw\n"));
    // Other users of the machine can read command lines in the process list, so the password must
    // not be in an argument of adb or gio.
    for (const QStringList &call : calls + QList<QStringList>{gioArguments()})
        QVERIFY(!call.join(' ').contains("s3cretPw"));
    QVERIFY(!m_opened.first().toString().contains("s3cretPw"));
}

void FtpConnectTest::overWlanNothingIsForwarded()
{
    installFakeGio();
    selectPhone("192.168.1.23");
    setAgentHost("192.168.1.23");
    auto *job = new FtpConnect;
    // The job deletes itself, so its destruction marks the end and the pointer is dead after the
    // wait. The spy is attached before start() so that an early end is not missed.
    QSignalSpy gone(job, &QObject::destroyed);
    job->start();
    QVERIFY(gone.wait(20000));
    QCOMPARE(m_opened, QList<QUrl>{QUrl("ftp://vellumar@192.168.1.23:2121/sdcard/")});
    QVERIFY(m_adb->calls().isEmpty());
    QCOMPARE(gioArguments(), (QStringList{"mount", "ftp://vellumar@192.168.1.23:2121/"}));
}

void FtpConnectTest::withoutAPhoneNothingRuns()
{
    // With a working gio in PATH, an empty argument list at the end proves that the job did not
    // call it, not merely that it was not found.
    installFakeGio();
    auto *job = new FtpConnect;
    QSignalSpy gone(job, &QObject::destroyed);
    job->start();
    QVERIFY(gone.wait(20000));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_adb->calls().isEmpty());
    QVERIFY(gioArguments().isEmpty());
}

void FtpConnectTest::withoutGioATipSaysWhatIsMissing()
{
    // PATH is replaced as a whole, not extended, so an installed gio stays out of reach.
    qputenv("PATH", m_bin->path().toUtf8());  // no gio here
    selectPhone("0123456789ABCDEF");
    auto *job = new FtpConnect;
    QSignalSpy tips(job, &FtpConnect::signalCannotOpen);
    QSignalSpy gone(job, &QObject::destroyed);
    job->start();
    QVERIFY(gone.wait(20000));
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(tips.size(), 1);
    QVERIFY(tips.first().at(0).toString().contains("libglib2.0-bin"));
}

// gio is there but gvfs cannot mount (no gvfs daemon, no D-Bus session): the button's notice says
// what to install, with gio's own reason, and no address is handed to a desktop that cannot open it.
void FtpConnectTest::failedMountIsToldNotOpened()
{
    // Appends with >>, unlike the other script, so that each run leaves its first argument as a
    // line. Every call fails with 2, whatever was asked.
    installGio("echo \"$1\" >> \"$(dirname \"$0\")/calls\"\ncat > /dev/null\n"
               "echo \"gio: ftp://vellumar@127.0.0.1:2121/: Operation not supported\" >&2\nexit 2\n");
    selectPhone("0123456789ABCDEF");
    QList<QPair<QString, QString>> notices;
    UiRequestTargets targets;
    targets.showNotice = [&notices](const QString &title, const QString &text) { notices << qMakePair(title, text); };
    const CommandTable table = buildUiRequestTable(targets, nullptr);
    QVERIFY(table.dispatch(CommandCode::TRADE_VL_SDCARD_MANAGER_OPEN, {"0"}));
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 20000);
    QCOMPARE(notices.first().first, QString(txtFtpTool));
    QVERIFY2(notices.first().second.contains("gvfs-backends"), qPrintable(notices.first().second));
    QVERIFY2(notices.first().second.contains("Operation not supported"), qPrintable(notices.first().second));
    QVERIFY(!notices.first().second.contains("s3cretPw"));
    QFile calls(m_bin->filePath("calls"));
    QVERIFY(calls.open(QIODevice::ReadOnly));
    // After the failed mount the job asks gio info once, and that fails here too. Both calls come
    // before the notice.
    QCOMPARE(calls.readAll(), QByteArray("mount\ninfo\n"));
    QCoreApplication::processEvents();   // the finished job's queued open
    QVERIFY(m_opened.isEmpty());
}

void FtpConnectTest::realGioMountsTheServer()
{
    const QString dbusRun = QStandardPaths::findExecutable("dbus-run-session");
    // The variable tells the two runs apart. Without it the inner run would start yet another one,
    // and so on.
    if (qEnvironmentVariableIsEmpty("MARLO_PRIVATE_DBUS")) {
        if (dbusRun.isEmpty() || QStandardPaths::findExecutable("gio").isEmpty()
            || !QFile::exists("/usr/share/gvfs/mounts/ftp.mount"))
            QSKIP("gio, gvfs-backends or dbus is not installed");
        // Run this test again inside a private D-Bus session, where gvfs starts on demand.
        QProcess inner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARLO_PRIVATE_DBUS", "1");
        inner.setProcessEnvironment(env);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        // The test's name as argument limits the inner run to this one function.
        inner.start(dbusRun, {"--", QCoreApplication::applicationFilePath(), "realGioMountsTheServer"});
        // Longer than the inner run's own waits of 60 and 30 seconds together, so that those
        // report first.
        QVERIFY(inner.waitForFinished(120000));
        const QByteArray output = inner.readAll();
        QVERIFY2(inner.exitCode() == 0, output.constData());
        // A skipped test also exits with 0, so the PASS line is needed to know that the inner run
        // really mounted.
        QVERIFY2(output.contains("PASS   : FtpConnectTest::realGioMountsTheServer"), output.constData());
        return;
    }

    FtpServerProcess server;
    QVERIFY(server.isRunning());
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/hello from the phone.txt", "hi"));
    selectPhone("127.0.0.1");  // reached over the network: no forwards
    auto *job = new FtpConnect;
    // The server has its own port, so the job must be told it in place of 2121.
    job->setCommandPort(server.port());
    QSignalSpy gone(job, &QObject::destroyed);
    job->start();
    QVERIFY(gone.wait(60000));
    const QString folder = QStringLiteral("ftp://vellumar@127.0.0.1:%1/sdcard/").arg(server.port());
    // The address, or the mount's local folder where gvfs-fuse runs.
    QCOMPARE(m_opened.size(), 1);
    QVERIFY2(m_opened.first() == QUrl(folder)
                 || m_opened.first().toLocalFile().endsWith(
                     QStringLiteral("/gvfs/ftp:host=127.0.0.1,port=%1,user=vellumar/sdcard").arg(server.port())),
             qPrintable(m_opened.first().toString()));

    // The mount holds the login: listing needs no password now.
    QProcess list;
    list.start("gio", {"list", folder});
    // If gio asked for a password after all, it would meet the end of its input and not wait for
    // an answer.
    list.closeWriteChannel();
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()).trimmed(), QStringLiteral("hello from the phone.txt"));
    // Unmounts while the server is still running, as server is destroyed only when the function
    // returns.
    QProcess::execute("gio", {"mount", "-u", QStringLiteral("ftp://vellumar@127.0.0.1:%1/").arg(server.port())});
}

QTEST_MAIN(FtpConnectTest)
#include "tst_ftpconnect.moc"
