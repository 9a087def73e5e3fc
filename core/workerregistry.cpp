#include "core/workerregistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <atomic>

struct TrackedWorker::Entry
{
    // Held while the thread object is used from outside (told, waited for) and while its object
    // leaves the list: the object cannot go while it is held.
    QMutex mutex;
    QThread *thread = nullptr;   // null once its object is going
    QString name;
    std::function<void()> stop;
    int graceMsecs = 0;
    std::atomic<bool> told{false};
};

namespace {

using Entry = TrackedWorker::Entry;

std::atomic<bool> quittingNow{false};

struct Registry
{
    QMutex mutex;
    QList<std::shared_ptr<Entry>> entries;
    QHash<const QThread *, int> threads;   // the listed thread objects, with their number of entries
    QList<QThreadPool *> pools;
    QElapsedTimer sinceTold;               // for the grace periods
};

Registry &registry()
{
    static Registry r;
    return r;
}

QList<std::shared_ptr<Entry>> snapshot()
{
    QMutexLocker lock(&registry().mutex);
    return registry().entries;
}

// Asks the worker's thread to stop, its object being there.
void tellThread(Entry &entry, QThread *thread)
{
    entry.told = true;
    if (entry.stop)
        entry.stop();
    thread->requestInterruption();
    thread->quit();
}

// The same from outside the worker; nothing when its object is going.
void tell(Entry &entry)
{
    QMutexLocker lock(&entry.mutex);
    if (entry.thread)
        tellThread(entry, entry.thread);
}

} // namespace

TrackedWorker::TrackedWorker(QThread *thread, const QString &name, std::function<void()> stop, int graceMsecs)
    : m_entry(std::make_shared<Entry>())
{
    m_entry->thread = thread;
    m_entry->name = name;
    m_entry->stop = std::move(stop);
    m_entry->graceMsecs = graceMsecs;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        r.entries.append(m_entry);
        ++r.threads[thread];
    }
    // QThread::start() clears an earlier interruption and quit: a worker that starts after the
    // quit (or was told before it started) is told again in its own thread, before its run().
    // (The object is there while its thread runs; the lock may be held by the quitting thread,
    // which waits for this one.)
    std::weak_ptr<Entry> weak = m_entry;
    QObject::connect(thread, &QThread::started, [weak, thread] {
        const std::shared_ptr<Entry> entry = weak.lock();
        if (entry && (entry->told || (quittingNow && entry->graceMsecs == 0)))
            tellThread(*entry, thread);
    });
}

TrackedWorker::~TrackedWorker()
{
    const QThread *thread = nullptr;
    {
        QMutexLocker lock(&m_entry->mutex);
        thread = m_entry->thread;
        m_entry->thread = nullptr;
    }
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.entries.removeOne(m_entry);
    // The pointer is only a key here.
    if (--r.threads[thread] <= 0)
        r.threads.remove(thread);
}

namespace WorkerRegistry {

void tellAll()
{
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        quittingNow = true;
        r.sinceTold.start();
    }
    for (const std::shared_ptr<Entry> &entry : snapshot()) {
        if (entry->graceMsecs == 0)
            tell(*entry);
    }
}

QStringList waitAll(int waitMsecs)
{
    const QDeadlineTimer deadline(waitMsecs);
    QElapsedTimer sinceTold;
    {
        QMutexLocker lock(&registry().mutex);
        sinceTold = registry().sinceTold;
    }
    if (!sinceTold.isValid())
        sinceTold.start();   // waited for without a tellAll(): the graces start now
    QStringList stillRunning;
    const QList<std::shared_ptr<Entry>> entries = snapshot();
    // The workers with a grace first: they were left alone while the others were told.
    for (const std::shared_ptr<Entry> &entry : entries) {
        if (entry->told || entry->graceMsecs == 0)
            continue;
        {
            QMutexLocker lock(&entry->mutex);
            if (entry->thread) {
                const qint64 graceLeft = entry->graceMsecs - sinceTold.elapsed();
                entry->thread->wait(QDeadlineTimer(qBound<qint64>(0, graceLeft, deadline.remainingTime())));
            }
        }
        tell(*entry);
    }
    for (const std::shared_ptr<Entry> &entry : entries) {
        QMutexLocker lock(&entry->mutex);
        if (entry->thread && !entry->thread->wait(deadline))
            stillRunning << entry->name;
    }
    QList<QThreadPool *> pools{QThreadPool::globalInstance()};
    {
        QMutexLocker lock(&registry().mutex);
        pools += registry().pools;
    }
    for (QThreadPool *pool : pools) {
        // Also ends the pool's idle threads, which would outlive the application object.
        if (!pool->waitForDone(int(qMax<qint64>(0, deadline.remainingTime()))))
            stillRunning << QStringLiteral("a thread pool's task");
    }
    for (const QString &name : qAsConst(stillRunning))
        qWarning("marlo: %s did not stop when the program quit", qPrintable(name));
    return stillRunning;
}

bool quitting()
{
    return quittingNow;
}

bool shouldStop()
{
    QThread *self = QThread::currentThread();
    if (self->isInterruptionRequested())
        return true;
    if (!quittingNow)
        return false;
    if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == self)
        return false;
    QMutexLocker lock(&registry().mutex);
    return !registry().threads.contains(self);
}

QStringList running()
{
    QStringList names;
    for (const std::shared_ptr<Entry> &entry : snapshot()) {
        QMutexLocker lock(&entry->mutex);
        if (entry->thread && entry->thread->isRunning())
            names << entry->name;
    }
    return names;
}

void trackPool(QThreadPool *pool)
{
    QMutexLocker lock(&registry().mutex);
    if (!registry().pools.contains(pool))
        registry().pools.append(pool);
}

void resetForTests()
{
    QMutexLocker lock(&registry().mutex);
    quittingNow = false;
    registry().sinceTold.invalidate();
    for (const std::shared_ptr<Entry> &entry : qAsConst(registry().entries))
        entry->told = false;
}

} // namespace WorkerRegistry
