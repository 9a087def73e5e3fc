#include "store/cdbquerythread.h"

#include "core/commandcode.h"
#include "core/syscfg.h"
#include "core/uinotifier.h"
#include "store/abstractdbmanager.h"
#include "store/phonedatabase.h"

#include <chrono>

std::mutex dbQueryMutex;

namespace {
CDBQueryThread *theInstance = nullptr;

bool isListRefill(int code)
{
    using namespace CommandCode;
    return code == QUERY_GET_ALL_CONTACT_DATA || code == QUERY_GET_ALL_CALLS_DATA || code == QUERY_GET_ALL_THREADS_DATA
        || code == QUERY_GET_ALL_SMS_DATA;
}

// QUERYPAUSE of group SYSINFO, in milliseconds; the default when absent or out of range.
int configuredPauseMs()
{
    int pause = CDBQueryThread::defaultPauseMs;
    if (GetSysCfgInt("SYSTEM", "SYSINFO", "QUERYPAUSE", pause) != SysCfgOk || pause < 0 || pause > 10000)
        return CDBQueryThread::defaultPauseMs;
    return pause;
}
}

CDBQueryThread *CDBQueryThread::instance()
{
    std::unique_lock<std::mutex> locker(dbQueryMutex);
    if (!theInstance)
        theInstance = new CDBQueryThread(createLocalQuery, configuredPauseMs());   // lives until exit
    return theInstance;
}

CDBQueryThread::CDBQueryThread(QueryFactory factory, int pauseMs)
    : m_factory(factory)
    , m_pauseMs(pauseMs)
{
    // The screens' channel must belong to a thread that outlives this one.
    UiNotifier::instance();
}

CDBQueryThread::~CDBQueryThread()
{
    stop();
    wait();
}

void CDBQueryThread::addQuery(int code, QStringList args)
{
    const quint64 generation = phoneDatabaseGeneration();
    std::unique_lock<std::mutex> locker(dbQueryMutex);
    if (!m_running)
        return;
    // A whole-list refill reads the mirror when it runs: one already waiting serves a later ask
    // too, so a burst of pushed changes costs one refill, not one each.
    if (isListRefill(code)) {
        for (const STUDBQUERY &waiting : m_queue) {
            if (waiting.code == code && waiting.args == args && waiting.phoneGeneration == generation)
                return;
        }
    }
    m_queue.push_back(STUDBQUERY{code, std::move(args), generation});
    m_wake.notify_all();
}

void CDBQueryThread::stop()
{
    std::unique_lock<std::mutex> locker(dbQueryMutex);
    m_running = false;
    m_queue.clear();
    m_wake.notify_all();
}

void CDBQueryThread::run()
{
    std::unique_lock<std::mutex> locker(dbQueryMutex);
    while (m_running) {
        if (m_queue.empty()) {
            m_wake.wait(locker);
            continue;
        }
        STUDBQUERY query = std::move(m_queue.front());
        m_queue.pop_front();
        if (query.phoneGeneration != phoneDatabaseGeneration())
            continue;   // asked for the previous phone

        locker.unlock();
        execQuery(query.code, query.args);
        locker.lock();

        // The pause ends early only for stop(): new queries wait their turn behind it.
        m_wake.wait_for(locker, std::chrono::milliseconds(m_pauseMs), [this] { return !m_running; });
    }
}

void CDBQueryThread::execQuery(int code, QStringList args)
{
    m_current.reset(m_factory(code));
    if (!m_current)
        return;
    m_current->execute(code, std::move(args));
    m_current.reset();
}
