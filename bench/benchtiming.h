// Timing for the benches: the best or the median of a few rounds, so that a round slowed by the
// machine's other work does not stand for the code; waiting in the event loop for a result.
#pragma once

#include <QtGlobal>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

// Before the application object: a bench run on a machine without a display (a server, a CI box)
// draws off screen with Qt Quick's software renderer, as it would have to be told to; a display or
// a platform the caller chose is used as it stands.
inline void drawOffscreenWithoutDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// The fastest of rounds runs of run(), in microseconds.
template <typename Run>
qint64 bestMicroseconds(int rounds, Run run)
{
    qint64 best = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        run();
        const qint64 us = clock.nsecsElapsed() / 1000;
        best = best < 0 ? us : std::min(best, us);
    }
    return best;
}

// The median of values (the upper one of an even count).
template <typename Values>
typename Values::value_type median(Values values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? typename Values::value_type() : values.at(values.size() / 2);
}

// Runs the event loop until done() holds or timeoutMs have passed, asleep between events: done() is
// asked every millisecond, never in a spin that would take a core from the threads being measured.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
