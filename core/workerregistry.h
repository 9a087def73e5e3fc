// The program's worker threads (one per transfer, backup, adb run, agent request, reply to process)
// as one list, so that quitting tells each of them to stop, cuts its blocking call short and waits
// for it before anything it uses is destroyed; the thread pools are waited for with them.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class QThreadPool;

// A worker thread's place in the list, from its object's construction to its destruction. Held as
// the last member of the thread class (it must go before the thread's own members and its QThread):
// its destructor waits while the quitting thread is waiting for that thread.
class TrackedWorker
{
public:
    // stop is called (in the quitting thread, or in the worker's own thread when it starts after
    // the quit) to ask the worker to end at once and to cut its blocking call short; it must not
    // block and may be called more than once. After it the thread is also asked through
    // QThread::requestInterruption() and QThread::quit(), which leaves every event loop in it.
    // A worker with a grace period is left to finish on its own that long before it is told.
    TrackedWorker(QThread *thread, const QString &name, std::function<void()> stop = {}, int graceMsecs = 0);
    ~TrackedWorker();

    TrackedWorker(const TrackedWorker &) = delete;
    TrackedWorker &operator=(const TrackedWorker &) = delete;

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};

namespace WorkerRegistry {

// Quitting: every worker listed (but those with a grace) is told to stop now; one that starts
// later is told as it starts, and threads that are not listed (a pool's) give up their blocking
// calls (shouldStop()). For the GUI thread, once the event loop has ended.
void tellAll();
// Waits for every listed worker (telling those whose grace has run out) and for the pools, at most
// waitMsecs in all; a worker still running then is named on standard error. Returns the names of
// the workers still running. tellAll() first.
QStringList waitAll(int waitMsecs);

bool quitting();
// For a worker's blocking wait (a child process, a socket, a transfer), asked between short waits:
// true once its thread was told to stop, and for a thread that is not listed (a pool's) once the
// program quits. The GUI thread is never told: it runs the quit.
bool shouldStop();

// The names of the listed workers whose threads run now (for the tests and the log).
QStringList running();

// A pool whose tasks are waited for at quit, besides the global one (which is always).
void trackPool(QThreadPool *pool);

// Back to the state before a quit, for tests that start the program more than once in one process.
void resetForTests();

} // namespace WorkerRegistry
