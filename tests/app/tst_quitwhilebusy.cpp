// Quitting from the tray while every kind of worker is busy: the phone's set-up and the phone-files
// opener on an adb client that hangs, a download from the phone's FTP server, an import and an
// export held open by the agent, a WLAN app move and a request the agent never answers, the
// market's status answer and a pool's adb listing. The program returns 0, every thread those
// workers started has ended and no adb client it ran is left.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/workerregistry.h"
#include "market/appmoves.h"
#include "market/marketcallback.h"
#include "media/mftp.h"

#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "ftpserverprocess.h"
#include "qmlerrors.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using testsupport::FakeAdb;
using testsupport::FtpServerProcess;

namespace {

constexpr int busyLimitMs = 60000;   // a hang, not a speed limit

// The process's threads by their ids.
QSet<QString> threadIds()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

// The command lines of this process's children still running (not zombies).
QStringList childCommands()
{
    QStringList commands;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read after its closing bracket.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 2 || rest.at(1) != self.toLatin1() || rest.at(0) == "Z")
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly))
            commands << QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ')).trimmed();
    }
    return commands;
}

bool hasCall(FakeAdb &adb, const QStringList &start)
{
    for (const QStringList &call : adb.calls()) {
        if (call.mid(0, start.size()) == start)
            return true;
    }
    return false;
}

} // namespace

class QuitWhileBusyTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { testsupport::failOnQmlErrors(); }
    void everyBusyWorkerEndsAtTheTraysQuit();
};

void QuitWhileBusyTest::everyBusyWorkerEndsAtTheTraysQuit()
{
    testsupport::PhoneTestEnv env;
    MARLO::setApplicationFolder(env.home());
    // Every adb call hangs (for a minute, longer than any bound of the quit).
    env.adb().setRules({FakeAdb::hangs({QStringLiteral("**")})});
    shellSeams().startSelfUpdate = [] {};

    FakePhoneAgent agent;
    QVERIFY(agent.listen() != 0);
    agent.silence(QStringLiteral("device_info"));
    agent.silence(QStringLiteral("app_move"));
    agent.silence(QStringLiteral("media_resume"));
    // An export that goes on for half an hour: half a kilobyte every tenth of a second.
    agent.answer(QStringLiteral("media_backup"), FakeAgentReply::raw(QByteArray(8 << 20, 'a')));
    agent.trickle(QStringLiteral("media_backup"), 100, 512);

    FtpServerProcess ftp(16 * 1024);
    QVERIFY(ftp.isRunning());
    QVERIFY(FtpServerProcess::writeFile(ftp.sdcard() + QStringLiteral("/big.bin"), QByteArray(8 << 20, 'b')));

    QTemporaryDir pc;
    const QString song = pc.filePath(QStringLiteral("song.mp3"));
    QVERIFY(FtpServerProcess::writeFile(song, QByteArray(64 * 1024, 's')));

    QSet<QString> workerThreads;
    QString failure;
    QTimer::singleShot(0, [&] {
        MARLO *window = MARLO::instance();
        agentPort = agent.port();   // after start-up has read the configured port
        setAgentHost(QStringLiteral("127.0.0.1"));
        CurrentDevice phone;
        phone.selected = true;
        phone.info.device = QStringLiteral("SERIAL1");
        setCurrentDevice(phone);
        const QSet<QString> before = threadIds();

        // The phone's set-up and the phone's files in the file manager, both on adb.
        window->startAdbManager(QStringLiteral("SERIAL1"));
        window->responseNotifyUI(false, CommandCode::TRADE_VL_SDCARD_MANAGER_OPEN, {QStringLiteral("0")});
        // A song copied from the phone's FTP server.
        auto *download = new Mftp(window);
        download->setServer(QStringLiteral("127.0.0.1"), ftp.port());
        download->setLogin(QLatin1String(FtpServerProcess::user), QLatin1String(FtpServerProcess::password));
        QSignalSpy progress(download, &Mftp::signalFTPprogress);
        download->download(QStringLiteral("/sdcard/big.bin"), pc.path());
        // A song into the phone and one out of it, through the agent.
        window->requestData(CommandCode::TRADE_PHONE_ANDROID_MEDIA_RESUME,
                            {QStringLiteral("sdcard/music/song.mp3"), song, QStringLiteral("false"),
                             QString::number(CommandCode::TRADE_AUDIO_IMPORT), QStringLiteral("-1")});
        window->requestData(CommandCode::TRADE_PHONE_ANDROID_MEDIA_BACKUP,
                            {QStringLiteral("sdcard/music/other.mp3"), pc.path(),
                             QString::number(CommandCode::TRADE_AUDIO_EXPORT)});
        // An app moved to the SD card over the WLAN.
        auto *move = new WifiAppMove;
        QObject::connect(move, &QThread::finished, move, &QObject::deleteLater);
        STUAPPMOVE app;
        app.packageName = QStringLiteral("com.example.moved");
        app.appPath = QStringLiteral("/data/app/com.example.moved-1.apk");
        app.target = 1;
        move->setAppMove(app);
        move->start();
        // The market page's question which of its apps the phone has, waiting for the app list.
        auto *status = new MarketCallBack;
        status->requestInstalledStatus(CommandCode::TARN_MARKET, QStringLiteral("com.example.a+1"));
        status->start();

        QStringList idle;
        const bool busy = QTest::qWaitFor(
            [&] {
                const QList<std::pair<const char *, bool>> states{
                    {"phone set-up", hasCall(env.adb(), {QStringLiteral("devices")})},
                    {"phone files",
                     hasCall(env.adb(), {QStringLiteral("-s"), QStringLiteral("SERIAL1"), QStringLiteral("forward")})},
                    {"FTP download", !progress.isEmpty()},
                    {"app move", agent.waitForCommand(QStringLiteral("app_move"), 1, 0)},
                    {"import", agent.waitForCommand(QStringLiteral("media_resume"), 1, 0)},
                    {"export", agent.waitForCommand(QStringLiteral("media_backup"), 1, 0)},
                    {"market status", status->isRunning()},
                };
                idle.clear();
                for (const auto &state : states) {
                    if (!state.second)
                        idle << QLatin1String(state.first);
                }
                return idle.isEmpty();
            },
            busyLimitMs);
        workerThreads = threadIds() - before;
        if (!busy) {
            failure = QStringLiteral("not busy: ") + idle.join(QStringLiteral(", "));
            QCoreApplication::exit(3);
            return;
        }
        window->trayMenu()->actions().at(2)->trigger();
    });

    QStringList stillRunning;
    const int result = runMarlo(*qApp, &stillRunning);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(result, 0);
    QCOMPARE(stillRunning, QStringList());
    QCOMPARE(WorkerRegistry::running(), QStringList());
    QVERIFY(!workerThreads.isEmpty());
    // A thread whose QThread has finished leaves the system's list a moment later.
    // Qt's own process-wide threads (the network bearer watcher and the D-Bus connection it opens)
    // start with the process's first network request, which may fall in the busy phase; they belong
    // to the application object and end with it, not at the quit.
    const auto threadName = [](const QString &id) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : id;
    };
    const QStringList qtOwn{QStringLiteral("Qt bearer threa"), QStringLiteral("QDBusConnection")};
    const auto workersLeft = [&] {
        QSet<QString> ids = workerThreads & threadIds();
        for (auto it = ids.begin(); it != ids.end();)
            it = qtOwn.contains(threadName(*it)) ? ids.erase(it) : std::next(it);
        return ids;
    };
    QSet<QString> left;
    (void)QTest::qWaitFor([&] { return (left = workersLeft()).isEmpty(); }, busyLimitMs);
    QStringList names;
    for (const QString &id : qAsConst(left))
        names << threadName(id);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 of the workers' %2 threads still run: %3")
                                            .arg(left.size())
                                            .arg(workerThreads.size())
                                            .arg(names.join(QStringLiteral(", ")))));
    for (const QString &command : childCommands())
        QVERIFY2(!command.contains(env.adbDir()), qPrintable(command + QStringLiteral(" still runs")));
}

QTEST_MAIN(QuitWhileBusyTest)
#include "tst_quitwhilebusy.moc"
