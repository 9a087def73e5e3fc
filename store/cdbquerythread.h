// The local-query thread: runs the screens' list, detail and count requests against the selected
// phone's local database and in-memory lists, one at a time, first in first out.
#pragma once

#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class AbstractDbManager;

// One queued query.
struct STUDBQUERY
{
    int code = 0;
    QStringList args;
    quint64 phoneGeneration = 0;   // the phone it was asked for; a phone change drops it
};

// Guards the creation of the instance, the queues and the run flags.
extern std::mutex dbQueryMutex;

class CDBQueryThread : public QThread
{
public:
    // Creates the Query object of a code (no parent), or null for a code without one.
    using QueryFactory = AbstractDbManager *(*)(int code);

    // The one thread of the program, created on first use; not started here.
    static CDBQueryThread *instance();

    // The program's instance uses createLocalQuery and the configured pause.
    explicit CDBQueryThread(QueryFactory factory, int pauseMs = defaultPauseMs);
    // Stops the loop and waits for it: the object never goes while its thread runs.
    ~CDBQueryThread() override;

    // Appends to the back of the queue; any thread; after stop() it has no effect. A refill of a
    // whole list (contacts, calls, conversations, messages) already waiting is not queued again.
    void addQuery(int code, QStringList args);
    // Ends the loop after the current query; queued queries are not run.
    void stop();

    // Pause after each query, so a burst of queries leaves the database to the other threads.
    static constexpr int defaultPauseMs = 100;
    int pauseMs() const { return m_pauseMs; }

protected:
    void run() override;

private:
    void execQuery(int code, QStringList args);

    bool m_running = true;
    std::deque<STUDBQUERY> m_queue;
    std::unique_ptr<AbstractDbManager> m_current;   // the query being run; empty between queries
    std::condition_variable m_wake;
    QueryFactory m_factory;
    int m_pauseMs;
};

// The program's table of local queries: the Query object of a code, or null.
AbstractDbManager *createLocalQuery(int code);
