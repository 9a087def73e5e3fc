// What the real window holds in memory with a large phone: marlo's start-up in a real X server (the
// same order as the program's), its peak before any phone, then the large phone (5,000 contacts with
// 10 data rows each, 50,000 messages, 10,000 calls, times the scale) served by the fake phone agent
// as a process of its own and connected; after "everything loaded" (10008) the pages a user opens
// are opened with mouse clicks: the contacts, the call log and the messages. The figure is the
// process's peak (VmHWM) once the lists hold the whole phone, against 250 MB at scale 1, and the
// peak at scale 4 against 1.5 times that of scale 1.
//
//   build/bench/bench_windowmemory             starts itself under xvfb-run at scales 1 and 4
//   build/bench/bench_windowmemory 2           scale 1 and the given scale
//   build/bench/bench_windowmemory run N FILE  one run at scale N in the current display, its figures into FILE
// QT_QUICK_BACKEND set by the caller is passed on and wins over the probe, as in the program.
#include "agent/reply/resultstores.h"
#include "benchwindow.h"
#include "walktestsupport.h"

#include <QApplication>
#include <QQuickWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

namespace {

constexpr double goalMb = 250;
constexpr double goalGrowth = 1.5;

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
    if (!bench::waitUntil([&] { return (item = byText ? shownText(root, nameOrText) : shownItem(root, nameOrText)) != nullptr; }, 60000)) {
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

int runOnce(int scale, const QString &figures)
{
    bench::MarloUnderTest marlo;
    MARLO *window = marlo.window();
    if (!bench::waitUntil([&] { return window->mainView()->status() == QQuickWidget::Ready; }, 60000))
        return 1;
    QQuickItem *root = window->mainView()->rootObject();
    drawn(root);
    bench::waitMs(1000);  // what start-up left for later (the tray, the web checks) runs first
    const long beforePhoneKb = statusKb("VmHWM");
    printStep("before any phone");

    // The phone is made before the agent starts; its files are not the program's memory.
    const QString phone = marlo.env().home() + QStringLiteral("/phone");
    bench::writeLargePhone(phone, scale);
    if (!marlo.connectPhone({QStringLiteral("--phone"), phone, QStringLiteral("--rows-per-array"), QStringLiteral("500")}))
        return 2;
    if (!bench::waitUntil([&] { return marlo.loaded(); }, 600000)) {
        std::printf("  no 10008 within 10 minutes\n");
        return 1;
    }
    drawn(root);
    printStep("everything loaded (10008)");

    // The pages a user opens: the contacts, their call log, the messages.
    QQuickItem *center = root->findChild<QQuickItem *>(QStringLiteral("centerContent"));
    if (!center || !clickWhenShown(root, QStringLiteral("通讯"), true)
        || !bench::waitUntil([&] { return center->property("currentIndex").toInt() == 1; }, 30000))
        return 1;
    drawn(root);
    printStep("contacts shown");
    if (!clickWhenShown(root, QStringLiteral("navRecord")))
        return 1;
    drawn(root);
    printStep("call log shown");
    if (!clickWhenShown(root, QStringLiteral("短信"), true)
        || !bench::waitUntil([&] { return center->property("currentIndex").toInt() == 2; }, 30000))
        return 1;
    drawn(root);
    printStep("messages shown");
    // What the pages asked for lands before the figure is taken: the lists refilled from the mirror
    // with every row of the phone, then the memory steady for two seconds.
    const int contacts = bench::contactCount * scale, calls = bench::callCount * scale, messages = bench::messageCount * scale;
    if (!bench::waitUntil([&] {
            return allContacts.snapshot().size() >= contacts && allCallLogs.snapshot().size() >= calls
                   && allSms.snapshot().size() >= messages;
        }, 600000)) {
        std::printf("  the lists never held the whole phone\n");
        return 1;
    }
    for (long last = -1, now = statusKb("VmRSS"); now != last; last = now, now = statusKb("VmRSS"))
        bench::waitMs(2000);
    drawn(root);
    printStep("after the pages settled");
    const long peakKb = statusKb("VmHWM");

    // What the parent reads: the peaks before the phone and at the end, in kB.
    QFile out(figures);
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::number(qlonglong(beforePhoneKb)) + ' '
                                                      + QByteArray::number(qlonglong(peakKb))) < 0)
        return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.value(0) == QLatin1String("run")) {
        bench::prepareAsTheProgram();
        QApplication app(argc, argv);
        return runOnce(qMax(1, args.value(1).toInt()), args.value(2));
    }

    // The parent: each scale a process of its own in a fresh X server and a throwaway home.
    const int larger = args.isEmpty() ? 4 : qMax(2, args.first().toInt());
    QTemporaryDir folder;
    QList<QStringList> runs;
    for (const int scale : {1, larger})
        runs << QStringList{QStringLiteral("run"), QString::number(scale), folder.filePath(QString::number(scale))};
    const int result = bench::runEachInXvfb(argv[0], runs);
    // scale -> (before the phone, peak) in MB
    const auto figures = [&](int scale) {
        QFile in(folder.filePath(QString::number(scale)));
        const QList<QByteArray> kb = in.open(QIODevice::ReadOnly) ? in.readAll().split(' ') : QList<QByteArray>();
        return kb.size() == 2 ? qMakePair(kb.at(0).toDouble() / 1024.0, kb.at(1).toDouble() / 1024.0) : qMakePair(-1.0, -1.0);
    };
    const auto one = figures(1);
    const auto big = figures(larger);
    if (one.second < 0 || big.second < 0) {
        std::printf("a run failed (exit %d)\n", result);
        return 1;
    }
    std::printf("peak of the real window, large phone at scale 1: %.0f MB (goal <= %.0f MB; %.0f MB before any phone)\n",
                one.second, goalMb, one.first);
    std::printf("peak at scale %d: %.0f MB = %.2f x scale 1 (goal <= %.1f x)\n", larger, big.second,
                big.second / one.second, goalGrowth);
    return result;
}
