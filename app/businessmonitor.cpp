#include "app/businessmonitor.h"

#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/chandlerecvdata.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/phonedatarequester.h"
#include "app/marlo.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "store/cdbquerythread.h"
#include "store/phonedatabase.h"

using namespace CommandCode;

namespace {
std::mutex instanceMutex;
std::atomic<BusinessMonitor *> monitorInstance{nullptr};

void trace(const QString &text)
{
    AppTrace(3, __FILE__, __LINE__, 0, text);
}

QString codeList(const StartupLoadTable &table, int page)
{
    QStringList codes;
    for (int code : table.failedCodes(page))
        codes << QString::number(code);
    return codes.join(QLatin1Char(','));
}
} // namespace

BusinessMonitor *BusinessMonitor::instance()
{
    if (BusinessMonitor *existing = monitorInstance.load())
        return existing;
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!monitorInstance.load())
        monitorInstance = new BusinessMonitor;   // kept until exit
    return monitorInstance.load();
}

BusinessMonitor::BusinessMonitor()
{
    // The notifications reach every QML window through the main window's relay, from any thread.
    connect(this, &BusinessMonitor::signalResponseDataReady, this,
            [](bool error, int code, const QStringList &data) { MARLO::sendResponseDataReady(error, code, data); },
            Qt::DirectConnection);
    // The handlers' follow-up requests arrive here, in the GUI thread, one after another.
    connect(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toLoadMonitor, this,
            &BusinessMonitor::requestData);
    // The bulk channel reports each dealt-with load here.
    setStartupLoadSink(this);
}

void BusinessMonitor::startLoads()
{
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        m_table.registerAll();
        m_agentLost = false;
        m_loadClock.start();
        m_loadsWake.wakeAll();
    }
    // Sent without the mutex: a receiver that calls back into the monitor must not deadlock.
    emit signalResponseDataReady(false, TRADE_VL_RESPONSE_ALL_INIT, QStringList{QString()});
    // The senders may work again before the loads are queued: cleared afterwards, a sender could
    // take a start-up request while still aborting and drop it, and its page would never complete.
    CRequestPhoneDataManager::instance()->clearAbortFlags();
    PhoneDataRequester requester;
    for (int page : StartupLoadTable::pageOrder())
        requester.requestStartupLoad(page);
}

void BusinessMonitor::delTask(int code, bool failed)
{
    QMutexLocker reportLock(&m_reportMutex);
    int finishedPage = 0;
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        if (m_table.isEmpty())
            return;
        finishedPage = m_table.finish(code, failed);
        m_loadsWake.wakeAll();   // the loop looks again at once: this may have been the last load
    }
    if (failed)
        trace(QStringLiteral("BusinessMonitor::delTask():load of %1 failed").arg(code));
    if (finishedPage)
        pageFinished(finishedPage);
}

void BusinessMonitor::agentUnreachable()
{
    QList<int> awaited;
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        if (m_table.isEmpty() || m_table.allPagesDone() || m_agentLost)
            return;
        m_agentLost = true;
        for (int page : StartupLoadTable::pageOrder())
            awaited += m_table.pending(page);
    }
    const QString text = QStringLiteral("BusinessMonitor: the phone's agent at %1:%2 cannot be reached; the loads "
                                        "still awaited fail: %3")
                             .arg(agentHost())
                             .arg(agentPort.load())
                             .arg(awaited.size());
    AppTrace(1, __FILE__, __LINE__, 0, text);
    qWarning("marlo: %s", qPrintable(text));
    for (int code : qAsConst(awaited))
        delTask(code, true);
}

bool BusinessMonitor::agentLost() const
{
    QMutexLocker lock(&phoneDataQueueMutex);
    return m_agentLost;
}

void BusinessMonitor::pageFinished(int page)
{
    // The page's step, its error flag set when one of its loads failed: the screens tell the user
    // which page could not be read instead of showing what it did not get.
    const QStringList progress{QStringLiteral("0"), QString::number(page)};
    QString failedCodes;
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        failedCodes = codeList(m_table, page);
    }
    const bool failed = !failedCodes.isEmpty();
    if (failed)
        AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("BusinessMonitor: loads of page %1 failed: %2").arg(page).arg(failedCodes));
    switch (page) {
    case TRADE_VL_REQUEST_MAINUI:
        emit signalResponseDataReady(failed, TRADE_VL_REQUEST_MAINUI, progress);
        trace(QStringLiteral("BusinessMonitor::delTask():main ui data finished!"));
        break;
    case TRADE_VL_REQUEST_CONTACT:
        queueLocalQuery(QUERY_INSERT_FULL_SPELLING);
        queueLocalQuery(QUERY_GET_ALL_CONTACT_DATA);
        queueLocalQuery(QUERY_GET_ALL_CALLS_DATA);
        emit signalResponseDataReady(failed, TRADE_VL_REQUEST_MAINUI, progress);
        trace(QStringLiteral("BusinessMonitor::delTask():contacts data finished!"));
        if (!agentLost())
            startContactTask();
        break;
    case TRADE_VL_REQUEST_MESSAGE:
        queueLocalQuery(QUERY_GET_ALL_THREADS_DATA);
        queueLocalQuery(QUERY_GET_ALL_SMS_DATA);
        emit signalResponseDataReady(failed, TRADE_VL_REQUEST_MAINUI, progress);
        trace(QStringLiteral("BusinessMonitor::delTask():sms data finished!"));
        break;
    case TRADE_VL_REQUEST_SOFT:
        emit signalResponseDataReady(failed, TRADE_VL_REQUEST_MAINUI, progress);
        trace(QStringLiteral("BusinessMonitor::delTask():app data finished!"));
        break;
    case TRADE_VL_REQUEST_MUSIC:
        emit signalResponseDataReady(failed, TRADE_VL_REQUEST_MAINUI, progress);
        trace(QStringLiteral("BusinessMonitor::delTask():music data finished!"));
        break;
    case TRADE_VL_REQUEST_PICTURE:
        trace(QStringLiteral("BusinessMonitor::delTask():pic data finished!"));
        break;
    default:
        break;
    }
}

void BusinessMonitor::queueLocalQuery(int code)
{
    LocalQuerySink sink;
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        sink = m_localQuerySink;
    }
    if (sink)
        sink(code, QStringList{QString()});
    else
        CDBQueryThread::instance()->addQuery(code, QStringList{QString()});
}

void BusinessMonitor::startContactTask()
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    if (!m_contactTask)
        m_contactTask = new initContactTask(m_contactIdReader);
    m_contactTask->start(QThread::InheritPriority);
}

void BusinessMonitor::run()
{
    while (m_running) {
        ++m_passes;
        QMutexLocker reportLock(&m_reportMutex);
        bool complete = false;
        bool lost = false;
        QStringList failedPages;
        {
            QMutexLocker lock(&phoneDataQueueMutex);
            if (m_table.allPagesDone()) {
                m_table.clearPending();
                longConnectionOn = true;
                complete = true;
                lost = m_agentLost;
                for (int page : m_table.failedPages())
                    failedPages << QString::number(page);
            }
        }
        if (!complete) {
            // Groups that ran out of time complete as failed; the next pass finds the loads done.
            const QList<int> overdue = overdueCodes();
            for (int code : overdue)
                delTask(code, true);
            reportLock.unlock();
            if (overdue.isEmpty())
                pauseBetweenPasses();
            continue;
        }
        // The end of all loads, failed when any page failed; its data names those pages ("7002,7003"),
        // then "agentLost" when the agent could not be reached.
        const bool failed = !failedPages.isEmpty();
        QStringList pages{failedPages.join(QLatin1Char(','))};
        if (lost)
            pages << QStringLiteral("agentLost");
        emit signalResponseDataReady(failed, TRADE_VL_RESPONSE_PICTURE, pages);
        emit signalResponseDataReady(failed, TRADE_VL_RESPONSE_ALL_FINISH, pages);
        reportLock.unlock();
        trace(QStringLiteral("BusinessMonitor::run():all data finished!"));
        std::function<void()> starter;
        {
            std::lock_guard<std::mutex> lock(m_taskMutex);
            starter = m_pushStarter;
        }
        if (starter)
            starter();
        else
            APLongConnection::instance()->start(QThread::InheritPriority);
        if (!ftpReady.load()) {
            PhoneDataRequester requester;
            requester.requestPhoneData(TRADE_PHONE_ANDROID_FTP_INFO, QStringList{QString()});
        }
    }
}

void BusinessMonitor::pauseBetweenPasses()
{
    // With no loads under way (no phone, or a phone at rest after everything loaded) there is
    // nothing to look at: sleep until startLoads() or stop() wakes the loop. While loads are under
    // way the loop sleeps until a load is dealt with (delTask wakes it), at most one pass interval
    // and never past the loads' time limit, so it never spins, whatever the pacing.
    QMutexLocker lock(&phoneDataQueueMutex);
    if (!m_running)
        return;
    if (m_table.isEmpty()) {
        m_loadsWake.wait(&phoneDataQueueMutex);
        return;
    }
    if (m_table.allPagesDone())
        return;   // a load was dealt with since the loop last looked
    const BulkPacing pacing = bulkPacing();
    qint64 bound = -1;   // unbounded
    if (m_loadClock.isValid())
        bound = qMax<qint64>(0, pacing.pageGroupLimitMs - m_loadClock.elapsed());
    if (pacing.monitorPassMs > 0)
        bound = bound < 0 ? pacing.monitorPassMs : qMin<qint64>(bound, pacing.monitorPassMs);
    if (bound == 0)
        return;
    if (bound < 0)
        m_loadsWake.wait(&phoneDataQueueMutex);
    else
        m_loadsWake.wait(&phoneDataQueueMutex, ulong(bound));
}

QList<int> BusinessMonitor::overdueCodes()
{
    QList<int> codes;
    QMutexLocker lock(&phoneDataQueueMutex);
    if (m_table.isEmpty() || !m_loadClock.isValid() || m_loadClock.elapsed() < bulkPacing().pageGroupLimitMs)
        return codes;
    for (int page : StartupLoadTable::pageOrder()) {
        const QList<int> pending = m_table.pending(page);
        if (!pending.isEmpty())
            trace(QStringLiteral("BusinessMonitor::run():page %1 timed out").arg(page));
        codes += pending;
    }
    m_loadClock.invalidate();
    return codes;
}

void BusinessMonitor::reset()
{
    QMutexLocker lock(&phoneDataQueueMutex);
    m_table.clear();
    m_agentLost = false;
    m_loadsWake.wakeAll();
    {
        std::lock_guard<std::mutex> taskLock(m_taskMutex);
        // Also when idle: lists flagged for the previous phone are forgotten.
        if (m_picTask)
            m_picTask->reset();
        if (m_contactTask && m_contactTask->isRunning())
            m_contactTask->stop();
    }
    CRequestPhoneDataManager::instance()->clear();
    CRecvPhoneDataManager::instance()->clear();
}

void BusinessMonitor::stop()
{
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        m_running = false;
        m_loadsWake.wakeAll();
    }
    std::lock_guard<std::mutex> lock(m_taskMutex);
    if (m_picTask)
        m_picTask->reset();
    if (m_contactTask)
        m_contactTask->stop();
}

void BusinessMonitor::setPictureIds(int code, const QStringList &ids)
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    if (!m_picTask)
        m_picTask = new initPicTask(m_tableIdReader);
    // Written into the database by the loader, never here: this is the GUI thread.
    m_picTask->handOverIds(code == TRADE_IMAGE_GETPHOTOS ? QStringLiteral("image") : QStringLiteral("picture"), ids);
    // Each list loads as soon as it is sent: a page with no pictures sends none, and a phone whose
    // pictures are all in the camera folder (or all outside it) never sends the other list.
    if (m_running)
        m_picTask->wake();
}

void BusinessMonitor::requestData(int code, QStringList args)
{
    PhoneDataRequester requester;
    requester.requestPhoneData(code, args);
}

QList<int> BusinessMonitor::pendingCodes(int page) const
{
    QMutexLocker lock(&phoneDataQueueMutex);
    return m_table.pending(page);
}

QList<int> BusinessMonitor::failedCodes(int page) const
{
    QMutexLocker lock(&phoneDataQueueMutex);
    return m_table.failedCodes(page);
}

bool BusinessMonitor::loading() const
{
    QMutexLocker lock(&phoneDataQueueMutex);
    return !m_table.isEmpty();
}

void BusinessMonitor::setLocalQuerySink(LocalQuerySink sink)
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_localQuerySink = std::move(sink);
}

void BusinessMonitor::setPushStarter(std::function<void()> starter)
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_pushStarter = std::move(starter);
}

initContactTask *BusinessMonitor::contactTask() const
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    return m_contactTask;
}

initPicTask *BusinessMonitor::picTask() const
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    return m_picTask;
}

void BusinessMonitor::setLoaderIdReaders(std::function<bool(QStringList *)> contactIds,
                                         std::function<QStringList(const QString &)> tableIds)
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_contactIdReader = std::move(contactIds);
    m_tableIdReader = std::move(tableIds);
}
