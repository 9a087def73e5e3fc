#include "agent/request/bulkchannel.h"

#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

QMutex phoneDataQueueMutex;
std::atomic<quint64> bulkGeneration{0};

namespace {
std::mutex pacingMutex;
BulkPacing &pacingValue()
{
    static BulkPacing pacing;
    return pacing;
}
} // namespace

BulkPacing bulkPacing()
{
    std::lock_guard<std::mutex> lock(pacingMutex);
    return pacingValue();
}

void setBulkPacing(const BulkPacing &pacing)
{
    std::lock_guard<std::mutex> lock(pacingMutex);
    pacingValue() = pacing;
}

namespace {
std::atomic<StartupLoadSink *> loadSink{nullptr};
} // namespace

void setStartupLoadSink(StartupLoadSink *sink)
{
    loadSink = sink;
}

void reportStartupLoad(int code, bool failed)
{
    if (StartupLoadSink *sink = loadSink.load())
        sink->delTask(code, failed);
}

void reportAgentUnreachable()
{
    if (StartupLoadSink *sink = loadSink.load())
        sink->agentUnreachable();
}

namespace {
// One condition for every pause: a stop is rare, and waking all pauses for it costs nothing.
std::mutex pauseMutex;
std::condition_variable pauseWake;
} // namespace

void bulkPause(int ms, const std::atomic<bool> &running)
{
    if (ms <= 0)
        return;
    std::unique_lock<std::mutex> lock(pauseMutex);
    pauseWake.wait_for(lock, std::chrono::milliseconds(ms), [&running] { return !running.load(); });
}

void bulkWakePauses()
{
    // Taking the mutex orders the cleared flag before any waiter's next look at it, so a waiter that
    // checked the flag just before it was cleared is already waiting when the notice comes.
    { std::lock_guard<std::mutex> lock(pauseMutex); }
    pauseWake.notify_all();
}

void bulkIdleWait(QWaitCondition &wake)
{
    wake.wait(&phoneDataQueueMutex);
}

int pickShortestQueue(const QVector<int> &queueLengths, int previous)
{
    if (queueLengths.isEmpty())
        return -1;
    int candidate = previous >= 0 && previous < queueLengths.size() ? previous : 0;
    int bound = queueLengths.at(candidate);
    for (int i = 0; i < queueLengths.size(); ++i) {
        if (queueLengths.at(i) < bound) {
            candidate = i;
            bound = queueLengths.at(i);
        }
    }
    return candidate;
}
