// Timing for the benches: the best of a few rounds, so that a round slowed by the machine's other
// work does not stand for the code.
#pragma once

#include <QElapsedTimer>

#include <algorithm>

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
