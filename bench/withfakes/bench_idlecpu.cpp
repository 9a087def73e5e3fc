// What a window at rest costs: marlo's start-up (the same order as the program's, the scene graph
// backend chosen the same way) in a real X server, then the process's CPU time over 10 s with
// nobody touching anything, beside its goal: with no phone (goal 0.5 % of one core), and with a
// phone connected through the fake adb and the fake phone agent (a process of its own, so its work
// does not count) after "everything loaded" (10008), once with the software scene graph and once
// with OpenGL (llvmpipe under Xvfb), goal 2 % each. The canned phone is charging, so its battery
// icon is animated all the while. Also the time from the process's start to the main view's first
// frame, the frames drawn during the rest and the threads that ran.
//
//   build/bench/bench_idlecpu                  each run a process of its own under xvfb-run
//   build/bench/bench_idlecpu phone|nophone    one run in the current display
// QT_QUICK_BACKEND set by the caller is passed on and wins over the probe, as in the program; the
// parent then makes both phone runs with it.
#include "benchwindow.h"

#include <ctime>
#include <unistd.h>

namespace {

constexpr int restSeconds = 10;
constexpr int settleMs = 2000;   // the connected notice's strip and the last loads' repaints end first
constexpr double goalNoPhone = 0.5;
constexpr double goalPhone = 2.0;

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

int runOnce(bool withPhone)
{
    double firstFrameMs = -1;   // outlives the window, whose render thread writes it
    bench::MarloUnderTest marlo;
    QObject::connect(marlo.scene(), &QQuickWindow::afterRendering, marlo.scene(), [&] {
        if (firstFrameMs < 0)
            firstFrameMs = msSinceProcessStart();
    }, Qt::DirectConnection);
    bench::waitUntil([&] { return marlo.frames() > 0; }, 30000, 10);

    if (withPhone) {
        if (!marlo.connectPhone({}))
            return 2;
        if (!bench::waitUntil([&] { return marlo.loaded(); }, 120000)) {
            std::printf("phone   : no 10008 within 120 s\n");
            return 1;
        }
    }

    bench::waitMs(settleMs);
    const int framesBefore = marlo.frames();
    const QMap<QString, qint64> timesBefore = bench::threadTimes();
    const double cpuBefore = bench::cpuSeconds();
    QElapsedTimer rest;
    rest.start();
    bench::waitMs(restSeconds * 1000);
    const double wall = rest.elapsed() / 1000.0;
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const double percent = 100.0 * cpu / wall;
    const double goal = withPhone ? goalPhone : goalNoPhone;

    const QString backend = QQuickWindow::sceneGraphBackend().isEmpty() ? QStringLiteral("opengl")
                                                                        : QQuickWindow::sceneGraphBackend();
    std::printf("%-8s: backend %-8s | at rest %5.2f %% of one core (goal %.1f %%: %s) | %.3f s CPU in %.1f s | "
                "%d frames drawn at rest | first frame %5.0f ms after the process started\n",
                withPhone ? "phone" : "no phone", qPrintable(backend), percent, goal,
                percent <= goal ? "met" : "missed", cpu, wall, marlo.frames() - framesBefore, firstFrameMs);
    std::printf("          threads busy at rest: %s\n",
                qPrintable(bench::busyThreads(timesBefore, bench::threadTimes())));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        bench::prepareAsTheProgram();
        QApplication app(argc, argv);
        return runOnce(qstrcmp(argv[1], "phone") == 0);
    }
    // The parent: each run a process of its own in a fresh X server and a throwaway home.
    const bool chosen = qEnvironmentVariableIsSet("QT_QUICK_BACKEND");
    QList<QStringList> runs{{QStringLiteral("nophone")}, {QStringLiteral("phone")}};
    QList<QMap<QString, QString>> environments{{}, {}};
    if (!chosen) {
        environments[1].insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        runs << QStringList{QStringLiteral("phone")};
        environments << QMap<QString, QString>{{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("opengl")}};
    }
    return bench::runEachInXvfb(argv[0], runs, environments);
}
