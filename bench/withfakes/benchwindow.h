// What the benches of the real window share: marlo started the way the program starts it (the
// fake USB source in place of udev, the program folder sealed), its phone connected through the
// fake adb and the fake phone agent (a process of its own, so its work is not counted), this
// process's CPU time, and each run in a fresh X server and home of its own.
#pragma once

#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "benchphone.h"
#include "fakes/phonetestenv.h"
#include "platform/allocatortuning.h"
#include "platform/quickbackend.h"
#include "processors/contactprocessors.h"
#include "processors/startuphandlers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace bench {

// What the program's main() does before it makes the application object: large blocks mapped
// apart from the heaps, no OpenGL loaded on a machine without a GPU unless a backend asks, and
// then Mesa's software rasteriser with few threads.
inline void prepareAsTheProgram()
{
    mapLargeBlocksApart();
    keepOpenGlUnloadedWithoutGpu();
    limitSoftwareRasteriserThreads();
}

// CPU seconds this process has used, user and system.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// CPU time in nanoseconds (from the scheduler's own account) of each thread of this process, by
// "name/id".
inline QMap<QString, qint64> threadTimes()
{
    QMap<QString, qint64> spent;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id) + QStringLiteral("/comm"));
        QFile schedstat(tasks.filePath(id) + QStringLiteral("/schedstat"));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        spent.insert(QString::fromUtf8(comm.readAll().trimmed()) + QLatin1Char('/') + id,
                     schedstat.readAll().split(' ').value(0).toLongLong());
    }
    return spent;
}

// The CPU time the threads spent between two threadTimes() snapshots, summed by thread name
// (threads of one name are one pool), most first, in milliseconds.
inline QString busyThreads(const QMap<QString, qint64> &before, const QMap<QString, qint64> &after)
{
    QMap<QString, qint64> byName;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (const qint64 spent = it.value() - before.value(it.key()); spent > 0)
            byName[it.key().section(QLatin1Char('/'), 0, 0)] += spent;
    QList<QPair<qint64, QString>> busy;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        busy.append({it.value(), it.key()});
    std::sort(busy.begin(), busy.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    for (const auto &[nanoseconds, name] : busy)
        if (nanoseconds >= 100000)
            parts << QStringLiteral("%1 %2 ms").arg(name).arg(nanoseconds / 1e6, 0, 'f', 1);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

// Runs the event loop for this long.
inline void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds (looked at every `stepMs`) or `limitMs` has passed.
inline bool waitUntil(const std::function<bool()> &done, int limitMs, int stepMs = 20)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() >= limitMs)
            return false;
        waitMs(stepMs);
    }
    return true;
}

// marlo's window, started as the program starts it, in a sealed program folder.
class MarloUnderTest
{
public:
    MarloUnderTest()
    {
        m_env.shipPackages();
        copyDatabaseScripts(m_env);
        applyQuickBackend();
        installShellSeams();
        installLongLivedWorkers();
        installStartupPageHandlers();
        installContactPhotoReset();
        m_proc.attach(&m_env.usb());
        const auto wireDevices = shellSeams().connectDeviceManager;
        shellSeams().connectDeviceManager = [this, wireDevices](MARLO *window) {
            wireDevices(window);
            QObject::connect(&m_proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
                             &DeviceManager::slotDeviceChanged);
        };
        MARLO::setApplicationFolder(m_env.home());
        QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &m_watch,
                         [this](bool, int code, const QStringList &) {
                             if (code == CommandCode::TRADE_VL_RESPONSE_ALL_FINISH)
                                 m_loaded = true;
                         });
        m_window = startMarlo();
        QObject::connect(scene(), &QQuickWindow::afterRendering, &m_watch, [this] { ++m_frames; }, Qt::DirectConnection);
    }
    ~MarloUnderTest()
    {
        shutDownMarlo(5000);
        QCoreApplication::processEvents();
        if (m_agent.state() != QProcess::NotRunning) {
            m_agent.kill();
            m_agent.waitForFinished(5000);
        }
    }

    MARLO *window() const { return m_window; }
    QQuickWindow *scene() const { return m_window->mainView()->quickWindow(); }
    // Frames the main view has drawn so far (counted in the render thread).
    int frames() const { return m_frames.load(); }
    testsupport::PhoneTestEnv &env() { return m_env; }

    // Starts the fake agent with these arguments, plugs the phone in and clicks what the connect
    // button sends. False, with the reason on stdout, when the agent did not come up.
    bool connectPhone(const QStringList &agentArguments)
    {
        if (startFakeAgent(m_agent, agentArguments) == 0) {
            std::printf("the fake phone agent did not start\n");
            return false;
        }
        const QString serial = QStringLiteral("BENCHWINDOW0123");
        answerAsConnectedPhone(m_env.adb(), serial);
        m_env.usb().plug(testsupport::FakeUsbSource::phone(serial));
        waitMs(200);   // the device manager hears of the phone
        m_window->requestData(CommandCode::OPEN_USB_CONNECTTION, {serial});
        return true;
    }
    // Whether "everything loaded" (10008) has come.
    bool loaded() const { return m_loaded; }

private:
    testsupport::PhoneTestEnv m_env{QStringLiteral("27")};
    WinMessageProc m_proc;
    QObject m_watch;   // the connections' context, gone before the window
    MARLO *m_window = nullptr;
    std::atomic<int> m_frames{0};
    bool m_loaded = false;
    QProcess m_agent;
};

// The parent's part: each run is this program again, started with the run's arguments under
// xvfb-run in a throwaway home, its standard output passed on, with the program's own line naming
// the Qt Quick backend and why. `environments` adds variables per run (same order as `runs`).
// Returns the runs' exit codes or-ed together, 2 when xvfb-run is missing.
inline int runEachInXvfb(const char *program, const QList<QStringList> &runs,
                         const QList<QMap<QString, QString>> &environments = {})
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::fprintf(stderr, "xvfb-run is not installed\n");
        return 2;
    }
    int result = 0;
    for (int i = 0; i < runs.size(); ++i) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
        const QMap<QString, QString> extra = environments.value(i);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(xvfbRun, QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                                         QString::fromLocal8Bit(program)} + runs.at(i));
        child.waitForFinished(-1);
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        for (const QByteArray &line : child.readAllStandardError().split('\n'))
            if (line.contains("Qt Quick backend"))
                std::printf("          %s\n", line.constData());
        std::fflush(stdout);
        result |= child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    return result;
}

} // namespace bench
