// How fast the program's first window comes and how much memory it holds before any phone: the real
// marlo binary started in an X server as a user starts it, with a fresh home and with the home of a
// returning user. The time runs from the start of the process to the moment the X server shows the
// window's first frame as it stays (its top bar, a row of the home page and the status bar, compared
// pixel by pixel with the settled window; the goal holds for every run), and the CPU time the
// program had used by then (which a busy machine does not stretch as it stretches the wall clock);
// the memory is the process's VmRSS and VmHWM once it has settled, with what the big libraries and
// fonts hold of it.
//
//   build/bench/bench_startup [runs]        starts itself under xvfb-run (5 runs of each kind)
//   build/bench/bench_startup --in-display [runs]   in the current display
//
// The binary runs from a copy of the application folder whose adb client is the fake one (it lists
// no phone) and whose web hosts (log, update, market, wallpapers) are closed ports on loopback, so
// nothing leaves the machine. QT_QUICK_BACKEND set by the caller is passed on, as a user's would be.
#include "fakes/fakeadb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr double firstFrameGoalMs = 500;
constexpr int watchMs = 6000;          // how long each start is watched; the window settles well before
constexpr int windowWidth = 978;       // the main window's size, centred on the screen
constexpr int windowHeight = 686;
// Rows of the window compared with its settled look: the top bar, the home page above where a
// start-up question box would sit, the status bar.
constexpr int sampleRows[] = {24, 110, windowHeight - 12};

struct Snapshot
{
    double ms;
    double cpuMs;   // the program's CPU time (user and system, all threads) so far
    QList<QImage> rows;
};

struct StartFigures
{
    double shownMs = -1;       // the window's first pixels on the screen
    double firstFrameMs = -1;  // the window as it stays
    double cpuMs = -1;         // the CPU time the program had used by then: a figure a busy machine
                               // does not stretch
    double rssMb = 0;
    double hwmMb = 0;
    QStringList parts;         // what the big libraries and fonts hold
    QString backendLine;       // the program's own line naming its scene graph backend
};

QString appFolderTemplate()
{
    return QFileInfo(QStringLiteral(MARLO_APP_PROGRAM)).absolutePath();
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The application folder the runs start from: the binary (a hard link, else a copy: the program
// finds its folder through its own path), its Resources, and tools/ with the fake adb client.
bool layOutApp(const QString &folder)
{
    const QString binary = folder + QStringLiteral("/marlo");
    if (::link(MARLO_APP_PROGRAM, QFile::encodeName(binary).constData()) != 0
        && !QFile::copy(QStringLiteral(MARLO_APP_PROGRAM), binary))
        return false;
    if (!copyFolder(appFolderTemplate() + QStringLiteral("/Resources"), folder + QStringLiteral("/Resources")))
        return false;
    QDir().mkpath(folder + QStringLiteral("/tools"));
    testsupport::FakeAdb adb(folder + QStringLiteral("/tools"));
    adb.setRules({testsupport::FakeAdb::rule({QStringLiteral("devices")}, QStringLiteral("List of devices attached\n\n"))});
    const QString etc = folder + QStringLiteral("/Resources/etc/");
    QFile config(etc + QStringLiteral("marlo.cfg"));
    if (!config.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = config.readAll();
    config.close();
    // Every host the program may reach is a closed port on loopback.
    static const char *const hosts[] = {"LOGHOST", "MARKETHOST", "WALLPAPERHOST", "WALLPAPERSITE"};
    static const char *const pages[] = {"MAKERSITE", "OUTERMARKETURL", "MARKETPCURL", "FPWALLPAPERURL"};
    const auto point = [&text](const char *key, const QByteArray &value) {
        const int at = text.indexOf(QByteArray("\n") + key + ' ');
        if (at >= 0)
            text.replace(at + 1, text.indexOf('\n', at + 1) - at - 1, QByteArray(key) + " = " + value);
    };
    for (const char *key : hosts)
        point(key, "127.0.0.1:9");
    for (const char *key : pages)
        point(key, "http://127.0.0.1:9/");
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(text) != text.size())
        return false;
    config.close();
    // marlou.xml names the update's base address in its "url" item.
    QFile update(etc + QStringLiteral("marlou.xml"));
    if (update.open(QIODevice::ReadOnly)) {
        QByteArray xml = update.readAll();
        update.close();
        const QByteArray open = QByteArrayLiteral("<item number=\"url\">");
        const int start = xml.indexOf(open);
        if (start >= 0) {
            const int end = xml.indexOf("</item>", start);
            xml.replace(start + open.size(), end - start - open.size(), "https://127.0.0.1:9/marlo/");
            if (!update.open(QIODevice::WriteOnly | QIODevice::Truncate) || update.write(xml) != xml.size())
                return false;
        }
    }
    return true;
}

QRect windowRect(QScreen *screen)
{
    const QRect desktop = screen->virtualGeometry();
    return QRect((desktop.width() - windowWidth) / 2, (desktop.height() - windowHeight) / 2, windowWidth,
                 windowHeight);
}

QList<QImage> grabRows(QScreen *screen, const QRect &window)
{
    QList<QImage> rows;
    for (int y : sampleRows)
        rows << screen->grabWindow(0, window.x(), window.y() + y, window.width(), 1).toImage();
    return rows;
}

// The share of pixels that differ between two grabs of the same rows.
double difference(const QList<QImage> &a, const QList<QImage> &b)
{
    qint64 differing = 0, total = 0;
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        const QImage &x = a.at(i), &y = b.at(i);
        const int width = std::min(x.width(), y.width());
        for (int px = 0; px < width; ++px) {
            ++total;
            if (x.pixel(px, 0) != y.pixel(px, 0))
                ++differing;
        }
    }
    return total ? double(differing) / double(total) : 1.0;
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double cpuMsOf(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    // The fields after the command's closing parenthesis; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double statusMb(const QByteArray &status, const char *field)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Resident megabytes of the mappings whose file names contain one of the patterns, by group.
QStringList residentParts(qint64 pid)
{
    struct Group
    {
        const char *name;
        QList<QByteArray> patterns;
        double kb = 0;
    };
    Group groups[] = {
        {"llvmpipe (libLLVM, swrast)", {"libLLVM", "swrast_dri", "libgallium"}},
        {"QtWebKit", {"libQt5WebKit"}},
        {"GStreamer", {"gstreamer", "libgst"}},
        {"CJK fonts", {"NotoSansCJK", "NotoSerifCJK", "wqy", "uming", "ukai"}},
    };
    Group *current = nullptr;
    for (const QByteArray &line : procFile(pid, "smaps").split('\n')) {
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.isEmpty())
            continue;
        if (!first.endsWith(':')) {   // a mapping's own line: addresses, mode, ..., its file
            current = nullptr;
            for (Group &group : groups)
                for (const QByteArray &pattern : group.patterns)
                    if (line.contains(pattern))
                        current = &group;
        } else if (current && first == "Rss:") {
            current->kb += line.mid(4).trimmed().split(' ').value(0).toDouble();
        }
    }
    QStringList parts;
    for (const Group &group : groups)
        parts << QStringLiteral("%1 %2 MB").arg(QLatin1String(group.name)).arg(group.kb / 1024.0, 0, 'f', 1);
    return parts;
}

StartFigures startOnce(const QString &app, const QString &home)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect window = windowRect(screen);
    const QList<QImage> empty = grabRows(screen, window);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());

    QList<Snapshot> snapshots;
    QElapsedTimer clock;
    clock.start();
    program.start(app + QStringLiteral("/marlo"), QStringList());
    if (!program.waitForStarted(30000))
        return {};
    while (clock.elapsed() < watchMs && program.state() == QProcess::Running) {
        snapshots.append({clock.nsecsElapsed() / 1e6, cpuMsOf(program.processId()), grabRows(screen, window)});
        QThread::msleep(3);
    }
    StartFigures figures;
    if (program.state() == QProcess::Running) {
        const QByteArray status = procFile(program.processId(), "status");
        figures.rssMb = statusMb(status, "VmRSS:");
        figures.hwmMb = statusMb(status, "VmHWM:");
        figures.parts = residentParts(program.processId());
    }
    program.kill();
    program.waitForFinished(10000);
    for (const QByteArray &line : program.readAllStandardError().split('\n'))
        if (line.contains("Qt Quick backend"))
            figures.backendLine = QString::fromLocal8Bit(line);
    if (snapshots.isEmpty())
        return figures;
    const QList<QImage> settled = snapshots.last().rows;
    if (difference(settled, empty) < 0.05)
        return figures;   // no window where it should be
    for (const Snapshot &shot : snapshots) {
        if (figures.shownMs < 0 && difference(shot.rows, empty) > 0.05)
            figures.shownMs = shot.ms;
        if (difference(shot.rows, settled) < 0.01) {
            figures.firstFrameMs = shot.ms;
            figures.cpuMs = shot.cpuMs;
            break;
        }
    }
    return figures;
}

QString range(QList<double> values, const char *unit, int decimals = 0)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.isEmpty())
        return QStringLiteral("no figure");
    std::sort(values.begin(), values.end());
    const double median = values.at(values.size() / 2);
    return QStringLiteral("median %1 %4 (%2-%3)")
        .arg(median, 0, 'f', decimals)
        .arg(values.first(), 0, 'f', decimals)
        .arg(values.last(), 0, 'f', decimals)
        .arg(QLatin1String(unit));
}

void report(const char *kind, const QList<StartFigures> &runs)
{
    QList<double> frames, shown, rss, hwm, cpu;
    for (const StartFigures &run : runs) {
        frames << run.firstFrameMs;
        cpu << run.cpuMs;
        shown << run.shownMs;
        rss << run.rssMb;
        hwm << run.hwmMb;
    }
    // The goal holds for every run: the slowest one is held against it.
    const bool allMeasured = !frames.isEmpty() && std::none_of(frames.cbegin(), frames.cend(), [](double ms) { return ms < 0; });
    const double slowest = frames.isEmpty() ? -1 : *std::max_element(frames.cbegin(), frames.cend());
    std::printf("%-16s first frame %s, goal %.0f ms on every run: %s | window on screen %s\n", kind,
                qPrintable(range(frames, "ms")), firstFrameGoalMs,
                allMeasured && slowest <= firstFrameGoalMs ? "met" : "NOT met", qPrintable(range(shown, "ms")));
    std::printf("%-16s CPU time used by the first frame %s (all threads)\n", "", qPrintable(range(cpu, "ms")));
    std::printf("%-16s memory before any phone: VmRSS %s, VmHWM %s (the window with a large phone must stay "
                "within 250 MB)\n",
                "", qPrintable(range(rss, "MB", 1)), qPrintable(range(hwm, "MB", 1)));
    if (!runs.isEmpty())
        std::printf("%-16s %s\n", "", qPrintable(runs.last().backendLine));
    if (!runs.isEmpty())
        std::printf("%-16s of it (last run): %s\n", "", qPrintable(runs.last().parts.join(QStringLiteral(", "))));
    std::printf("%-16s runs (ms):", "");
    for (double ms : frames)
        std::printf(" %.0f", ms);
    std::printf("\n");
    std::fflush(stdout);
}

int runInDisplay(int runs)
{
    QTemporaryDir app(QDir::tempPath() + QStringLiteral("/bench_startup-XXXXXX"));
    if (!layOutApp(app.path())) {
        std::fprintf(stderr, "cannot lay out the application folder in %s\n", qPrintable(app.path()));
        return 2;
    }
    std::printf("marlo from %s, %d runs of each kind, screen %dx%d\n", MARLO_APP_PROGRAM, runs,
                QGuiApplication::primaryScreen()->size().width(), QGuiApplication::primaryScreen()->size().height());

    QList<StartFigures> fresh;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        fresh << startOnce(app.path(), home.path());
    }
    report("fresh home", fresh);

    QTemporaryDir returning;
    startOnce(app.path(), returning.path());   // the first start of this user
    QList<StartFigures> again;
    for (int i = 0; i < runs; ++i)
        again << startOnce(app.path(), returning.path());
    report("returning user", again);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool inDisplay = args.removeAll(QStringLiteral("--in-display")) > 0;
    const int runs = std::max(1, args.value(0, QStringLiteral("5")).toInt());
    if (inDisplay) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication application(argc, argv);
        return runInDisplay(runs);
    }
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::fprintf(stderr, "xvfb-run is not installed\n");
        return 2;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                          QString::fromLocal8Bit(argv[0]), QStringLiteral("--in-display"), QString::number(runs)});
    child.waitForFinished(-1);
    return child.exitCode();
}
