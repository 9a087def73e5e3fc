// Timing for the benches: the best or the median of a few rounds, so that a round slowed by the
// machine's other work does not stand for the code; waiting in the event loop for a result.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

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
