#include "store/cdbquerythread.h"

#include "app/syscfg.h"
#include "app/uinotifier.h"
#include "store/abstractdbmanager.h"
#include "store/phonedatabase.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

QMutex dbQueryMutex;

namespace {
CDBQueryThread *theInstance = nullptr;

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
    QMutexLocker locker(&dbQueryMutex);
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
    QMutexLocker locker(&dbQueryMutex);
    if (!m_running)
        return;
    m_queue.push_back(STUDBQUERY{code, std::move(args), generation});
    m_wake.wakeAll();
}

void CDBQueryThread::stop()
{
    QMutexLocker locker(&dbQueryMutex);
    m_running = false;
    m_queue.clear();
    m_wake.wakeAll();
}

void CDBQueryThread::run()
{
    QMutexLocker locker(&dbQueryMutex);
    while (m_running) {
        if (m_queue.empty()) {
            m_wake.wait(&dbQueryMutex);
            continue;
        }
        STUDBQUERY query = std::move(m_queue.front());
        m_queue.pop_front();
        if (query.phoneGeneration != phoneDatabaseGeneration())
            continue;   // asked for the previous phone

        locker.unlock();
        execQuery(query.code, query.args);
        locker.relock();

        // The pause ends early only for stop(): new queries wait their turn behind it.
        const QDeadlineTimer pause(m_pauseMs);
        while (m_running && !pause.hasExpired())
            m_wake.wait(&dbQueryMutex, pause);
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
