// What the real window holds in memory with a large phone: marlo's start-up in a real X server (the
// same order as the program's), its peak before any phone, then the large phone (5,000 contacts with
// 10 data rows each, 50,000 messages, 10,000 calls, times the scale) served by the fake phone agent
// as a process of its own, connected with the home page's buttons; after "everything loaded"
// (10008) the pages a user opens are opened with mouse clicks: the contacts, the call log and the
// messages. The figure is the process's peak (VmHWM) at the end, against 250 MB at scale 1, and the
// peak at scale 4 against 1.5 times that of scale 1.
//
//   build/bench/bench_windowmemory             starts itself under xvfb-run at scales 1 and 4
//   build/bench/bench_windowmemory 2           scale 1 and the given scale
//   build/bench/bench_windowmemory run N       one run at scale N in the current display
// QT_QUICK_BACKEND set by the caller is passed on and wins over the probe, as in the program.
#include "agent/reply/resultstores.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "platform/allocatortuning.h"
#include "benchphone.h"
#include "processors/startuphandlers.h"
#include "walktestsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <malloc.h>

namespace {

constexpr double goalMb = 250;
constexpr double goalGrowth = 1.5;
const QString serial = QStringLiteral("BENCHMEMORY0123");

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds; false when it did not within limitMs.
bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > limitMs)
            return false;
        waitMs(20);
    }
    return true;
}

// The window's memory at one step: the peak so far and what it holds now, in MB; of the allocator's
// memory, what is in use and what it keeps free.
void printStep(const char *step)
{
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  %-34s VmHWM %6.1f MB   VmRSS %6.1f MB   heap in use %6.1f MB, free in the allocator %5.1f MB\n",
                step, statusKb("VmHWM") / 1024.0, statusKb("VmRSS") / 1024.0,
                (heap.uordblks + heap.hblkhd) / 1048576.0, heap.fordblks / 1048576.0);
    std::fflush(stdout);
}

QQuickItem *shownItem(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = testsupport::shownNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *shownText(QQuickItem *root, const QString &text)
{
    const QList<QQuickItem *> found = testsupport::shownWithText(root, text);
    return found.isEmpty() ? nullptr : found.last();
}

// Clicks the shown item of that objectName (or text) once it is there; false when it never was.
bool clickWhenShown(QQuickItem *root, const QString &nameOrText, bool byText = false)
{
    QQuickItem *item = nullptr;
    if (!waitFor([&] { return (item = byText ? shownText(root, nameOrText) : shownItem(root, nameOrText)) != nullptr; }, 60000)) {
        std::printf("  no \"%s\" to click\n", qPrintable(nameOrText));
        return false;
    }
    testsupport::clickAt(item);
    return true;
}

// Waits for the view to draw the page it shows now.
void drawn(QQuickItem *root)
{
    testsupport::waitForFrame(root);
    testsupport::waitForFrame(root);
}

int runOnce(QApplication &, int scale)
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
    shellSeams().apkAssociationInPlace = [] { return true; };
    MARLO::setApplicationFolder(env.home());

    MARLO *window = startMarlo();
    if (!waitFor([&] { return window->mainView()->status() == QQuickWidget::Ready; }, 60000))
        return 1;
    QQuickItem *root = window->mainView()->rootObject();
    drawn(root);
    waitMs(1000);  // what start-up left for later (the tray, the web checks) runs first
    const long beforePhoneKb = statusKb("VmHWM");
    printStep("before any phone");

    // The phone is made before the agent starts; its files are not the program's memory.
    const QString phone = env.home() + QStringLiteral("/phone");
    bench::writeLargePhone(phone, scale);
    QProcess agent;
    if (bench::startFakeAgent(agent, {QStringLiteral("--phone"), phone, QStringLiteral("--rows-per-array"),
                                      QStringLiteral("500")}) == 0)
        return 2;
    bench::answerAsConnectedPhone(env.adb(), serial);
    bool loaded = false;
    QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, window,
                     [&](bool, int code, const QStringList &) {
                         if (code == CommandCode::TRADE_VL_RESPONSE_ALL_FINISH)
                             loaded = true;
                     });
    env.usb().plug(testsupport::FakeUsbSource::phone(serial));

    // The USB card, then its connect button, as a user connects.
    window->activateWindow();
    QQuickItem *select = root->findChild<QQuickItem *>(QStringLiteral("connectSelect"));
    if (!select || !waitFor([&] { return select->property("usbPhonesPresent").toBool(); }, 30000))
        return 1;
    if (!clickWhenShown(root, QStringLiteral("usbIcon")) || !clickWhenShown(root, QStringLiteral("usbConnectButton")))
        return 1;
    if (!waitFor([&] { return loaded; }, 600000)) {
        std::printf("  no 10008 within 10 minutes\n");
        return 1;
    }
    drawn(root);
    printStep("everything loaded (10008)");

    // The pages a user opens: the contacts, their call log, the messages.
    QQuickItem *center = root->findChild<QQuickItem *>(QStringLiteral("centerContent"));
    if (!center || !clickWhenShown(root, QStringLiteral("通讯"), true)
        || !waitFor([&] { return center->property("currentIndex").toInt() == 1; }, 30000))
        return 1;
    drawn(root);
    printStep("contacts shown");
    if (!clickWhenShown(root, QStringLiteral("navRecord")))
        return 1;
    drawn(root);
    printStep("call log shown");
    if (!clickWhenShown(root, QStringLiteral("短信"), true)
        || !waitFor([&] { return center->property("currentIndex").toInt() == 2; }, 30000))
        return 1;
    drawn(root);
    printStep("messages shown");
    // What the pages asked for lands before the figure is taken: the lists refilled from the mirror
    // with every row of the phone, then the memory steady for two seconds.
    const int contacts = bench::contactCount * scale, calls = bench::callCount * scale, messages = bench::messageCount * scale;
    if (!waitFor([&] {
            return allContacts.snapshot().size() >= contacts && allCallLogs.snapshot().size() >= calls
                   && allSms.snapshot().size() >= messages;
        }, 600000)) {
        std::printf("  the lists never held the whole phone\n");
        return 1;
    }
    for (long last = -1, now = statusKb("VmRSS"); now != last; last = now, now = statusKb("VmRSS"))
        waitMs(2000);
    drawn(root);
    printStep("after the pages settled");
    const long peakKb = statusKb("VmHWM");

    // The line the parent reads.
    std::printf("RESULT scale %d before %ld after %ld\n", scale, beforePhoneKb, peakKb);
    std::fflush(stdout);

    shutDownMarlo(5000);
    QCoreApplication::processEvents();
    agent.kill();
    agent.waitForFinished(5000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.value(0) == QLatin1String("run")) {
        // As the program's main() starts.
        mapLargeBlocksApart();
        QApplication app(argc, argv);
        return runOnce(app, qMax(1, args.value(1).toInt()));
    }

    // The parent: each scale a process of its own in a fresh X server and a throwaway home.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::fprintf(stderr, "xvfb-run is not installed\n");
        return 2;
    }
    const int larger = args.isEmpty() ? 4 : qMax(2, args.first().toInt());
    QMap<int, QPair<double, double>> figures;  // scale -> (before the phone, peak) in MB
    int result = 0;
    for (const int scale : {1, larger}) {
        std::printf("scale %d:\n", scale);
        std::fflush(stdout);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                              QString::fromLocal8Bit(argv[0]), QStringLiteral("run"), QString::number(scale)});
        child.waitForStarted(-1);
        while (child.state() != QProcess::NotRunning || child.canReadLine()) {
            if (!child.canReadLine() && !child.waitForReadyRead(1000))
                continue;
            const QByteArray line = child.readLine();
            const QRegularExpressionMatch result = QRegularExpression(QStringLiteral("^RESULT scale (\\d+) before (\\d+) after (\\d+)"))
                                                       .match(QString::fromLatin1(line));
            if (result.hasMatch())
                figures.insert(scale, {result.captured(2).toDouble() / 1024.0, result.captured(3).toDouble() / 1024.0});
            else
                std::fputs(line.constData(), stdout);
            std::fflush(stdout);
        }
        if (child.exitCode() != 0 || !figures.contains(scale)) {
            std::printf("  the run at scale %d failed (exit %d)\n", scale, child.exitCode());
            result = 1;
        }
    }
    if (figures.contains(1)) {
        const auto one = figures.value(1);
        std::printf("peak of the real window, large phone at scale 1: %.0f MB (goal <= %.0f MB; %.0f MB before any phone)\n",
                    one.second, goalMb, one.first);
        if (figures.contains(larger)) {
            const auto big = figures.value(larger);
            std::printf("peak at scale %d: %.0f MB = %.2f x scale 1 (goal <= %.1f x)\n", larger, big.second,
                        big.second / one.second, goalGrowth);
        }
    }
    return result;
}
