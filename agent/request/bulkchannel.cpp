#include "agent/request/bulkchannel.h"

#include <QElapsedTimer>
#include <QThread>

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

void bulkPause(int ms, const std::atomic<bool> &running)
{
    QElapsedTimer timer;
    timer.start();
    while (running.load() && timer.elapsed() < ms)
        QThread::msleep(ulong(qBound<qint64>(1, ms - timer.elapsed(), 20)));
}

void bulkIdleWait(QWaitCondition &wake, int ms)
{
    wake.wait(&phoneDataQueueMutex, ulong(ms > 0 ? ms : 50));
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
