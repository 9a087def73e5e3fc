// What a window at rest costs: marlo's start-up (the same order as the program's, the scene graph
// backend chosen the same way) in a real X server, then the process's CPU time over 10 s with
// nobody touching anything: once with a phone connected through the fake adb and the fake phone
// agent (a process of its own, so its work does not count) after "everything loaded" (10008), once
// with no phone. Also the time from the process's start to the main view's first frame, and the
// frames drawn during the rest.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_idlecpu
//   build/bench/bench_idlecpu                  starts itself under xvfb-run, one process a run
//   build/bench/bench_idlecpu phone|nophone    one run in the current display
// QT_QUICK_BACKEND set by the caller is passed on and wins over the probe, as in the program.
#include "agent/request/aplongconnection.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "benchphone.h"
#include "fakes/phonetestenv.h"
#include "processors/startuphandlers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int restSeconds = 10;
constexpr int settleMs = 2000;   // the connected notice's strip and the last loads' repaints end first
const QString serial = QStringLiteral("BENCHIDLE0123");

// Milliseconds since this process started (its start time in /proc against the boot clock).
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; the start time is field 22.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (now.tv_sec + now.tv_nsec / 1e9) * 1000.0 - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// CPU ticks of each thread of this process, by thread name and id.
QMap<QString, qint64> threadTicks()
{
    QMap<QString, qint64> ticks;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(id) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int open = text.indexOf('('), close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        ticks.insert(QString::fromUtf8(text.mid(open + 1, close - open - 1)) + QLatin1Char('/') + id,
                     fields.value(11).toLongLong() + fields.value(12).toLongLong());
    }
    return ticks;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int runOnce(QApplication &app, bool withPhone)
{
    testsupport::PhoneTestEnv env(QStringLiteral("27"));
    env.shipPackages();
    bench::copyDatabaseScripts(env);

    // The program's start-up, with the fake USB source in place of udev.
    applyQuickBackend();
    installShellSeams();
    installLongLivedWorkers();
    installStartupPageHandlers();
    WinMessageProc proc;
    proc.attach(&env.usb());
    const auto wireDevices = shellSeams().connectDeviceManager;
    shellSeams().connectDeviceManager = [&](MARLO *window) {
        wireDevices(window);
        QObject::connect(&proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
                         &DeviceManager::slotDeviceChanged);
    };
    MARLO::setApplicationFolder(env.home());

    double firstFrameMs = -1;
    int frames = 0;
    MARLO *window = startMarlo();
    QQuickWindow *scene = window->mainView()->quickWindow();
    QObject::connect(scene, &QQuickWindow::afterRendering, &app, [&] {
        ++frames;
        if (firstFrameMs < 0)
            firstFrameMs = msSinceProcessStart();
    }, Qt::DirectConnection);
    QElapsedTimer limit;
    limit.start();
    while (firstFrameMs < 0 && limit.elapsed() < 30000)
        waitMs(10);

    QProcess agent;
    bool loaded = false;
    if (withPhone) {
        if (bench::startFakeAgent(agent, {}) == 0)
            return 2;
        bench::answerAsConnectedPhone(env.adb(), serial);
        QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &app,
                         [&](bool, int code, const QStringList &) {
                             if (code == CommandCode::TRADE_VL_RESPONSE_ALL_FINISH)
                                 loaded = true;
                         });
        env.usb().plug(testsupport::FakeUsbSource::phone(serial));
        waitMs(200);
        // What the connect button sends.
        window->requestData(CommandCode::OPEN_USB_CONNECTTION, {serial});
        limit.restart();
        while (!loaded && limit.elapsed() < 120000)
            waitMs(20);
        if (!loaded) {
            std::printf("phone   : no 10008 within 120 s\n");
            return 1;
        }
    }

    waitMs(settleMs);
    const int framesBefore = frames;
    const QMap<QString, qint64> ticksBefore = threadTicks();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer rest;
    rest.start();
    waitMs(restSeconds * 1000);
    const double wall = rest.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;

    std::printf("%-8s: backend %-8s | first frame %5.0f ms after the process started | at rest %5.2f %% of one "
                "core (%.3f s CPU in %.1f s) | %d frames drawn at rest\n",
                withPhone ? "phone" : "no phone", qPrintable(QQuickWindow::sceneGraphBackend().isEmpty()
                                                                 ? QStringLiteral("opengl")
                                                                 : QQuickWindow::sceneGraphBackend()),
                firstFrameMs, 100.0 * cpu / wall, cpu, wall, frames - framesBefore);
    // Where the time went: the threads that ran at rest (ticks of 1/_SC_CLK_TCK s).
    const QMap<QString, qint64> ticksAfter = threadTicks();
    QStringList busy;
    for (auto it = ticksAfter.cbegin(); it != ticksAfter.cend(); ++it)
        if (const qint64 spent = it.value() - ticksBefore.value(it.key()); spent > 0)
            busy << QStringLiteral("%1 %2").arg(it.key()).arg(spent);
    std::printf("          threads busy at rest (ticks): %s\n", qPrintable(busy.isEmpty() ? QStringLiteral("none") : busy.join(QStringLiteral(", "))));
    std::fflush(stdout);

    shutDownMarlo(5000);
    QCoreApplication::processEvents();
    if (withPhone) {
        agent.kill();
        agent.waitForFinished(5000);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (!args.isEmpty()) {
        QApplication app(argc, argv);
        return runOnce(app, args.first() == QLatin1String("phone"));
    }

    // The parent: each run a process of its own in a fresh X server and a throwaway home.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::fprintf(stderr, "xvfb-run is not installed\n");
        return 2;
    }
    int result = 0;
    for (const char *run : {"phone", "nophone"}) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardOutput);
        child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                              QString::fromLocal8Bit(argv[0]), QString::fromLatin1(run)});
        child.waitForFinished(-1);
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        // The program's own line naming the backend and why.
        for (const QByteArray &line : child.readAllStandardError().split('\n'))
            if (line.contains("Qt Quick backend"))
                std::printf("          %s\n", line.constData());
        std::fflush(stdout);
        result |= child.exitCode();
    }
    return result;
}
