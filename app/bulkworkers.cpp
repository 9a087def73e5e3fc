/*
 * Fills four places of the LongLivedWorkers table with lambdas. Installing starts nothing: the
 * singletons are first reached when a hook runs. A stop hook only asks its thread to end and a
 * wait hook then blocks for at most the given milliseconds, so stop has to come before wait. The
 * receive side's start hook also joins the push connection's signal to the receive queue, before
 * the receive threads start.
 */
#include "app/bulkworkers.h"

#include "agent/request/aplongconnection.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/transferlimits.h"
#include "app/businessmonitor.h"
#include "app/longlivedworkers.h"

#include <QElapsedTimer>

namespace {
// A place already filled (a test's stand-in) is kept.
void installOnce(LongLivedWorkers::Worker worker, const LongLivedWorkers::Hooks &hooks)
{
    if (!LongLivedWorkers::installed(worker))
        LongLivedWorkers::install(worker, hooks);
}
} // namespace

void installBulkChannelWorkers()
{
    LongLivedWorkers::Hooks monitor;
    monitor.start = [] { ::BusinessMonitor::instance()->start(QThread::InheritPriority); };
    monitor.stop = [] { ::BusinessMonitor::instance()->stop(); };
    // One time budget covers the monitor and its two loaders. With 10000 ms, a monitor that ends
    // after 4000 leaves the contact loader at most 6000, and the picture loader gets what is left
    // after that. qMax stops an overrun from turning into a huge unsigned wait.
    monitor.wait = [](int msecs) {
        QElapsedTimer timer;
        timer.start();
        ::BusinessMonitor *m = ::BusinessMonitor::instance();
        bool ended = m->wait(ulong(msecs));
        // A loader that was never made is null and counts as ended. The wait stands left of &&, so
        // a loader is still waited for after an earlier thread has run out of time.
        for (QThread *task : {static_cast<QThread *>(m->contactTask()), static_cast<QThread *>(m->picTask())}) {
            if (task)
                ended = task->wait(ulong(qMax<qint64>(0, msecs - timer.elapsed()))) && ended;
        }
        return ended;
    };
    installOnce(LongLivedWorkers::BusinessMonitor, monitor);

    LongLivedWorkers::Hooks receive;
    receive.start = [] {
        // Pushed change messages join the receive queue in the push thread, in order of arrival.
        QObject::connect(APLongConnection::instance(), &APLongConnection::signalPushMessage,
                         CRecvPhoneDataManager::instance(),
                         [](const STUSKTRES &message) { CRecvPhoneDataManager::instance()->enqueue(message); },
                         Qt::DirectConnection);
        CRecvPhoneDataManager::instance()->start(QThread::InheritPriority);
    };
    receive.stop = [] { CRecvPhoneDataManager::instance()->stop(); };
    receive.wait = [](int msecs) { return CRecvPhoneDataManager::instance()->waitAll(msecs); };
    installOnce(LongLivedWorkers::RecvPhoneData, receive);

    LongLivedWorkers::Hooks request;
    request.start = [] {
        // The configuration is read by now: the limits of every agent exchange come from it.
        loadTransferLimits();
        CRequestPhoneDataManager::instance()->start(QThread::InheritPriority);
    };
    request.stop = [] { CRequestPhoneDataManager::instance()->stop(); };
    request.wait = [](int msecs) { return CRequestPhoneDataManager::instance()->waitAll(msecs); };
    installOnce(LongLivedWorkers::RequestPhoneData, request);

    LongLivedWorkers::Hooks push;   // started by the load monitor once a phone's loads are in
    push.stop = [] { APLongConnection::instance()->stop(); };
    push.wait = [](int msecs) { return APLongConnection::instance()->wait(ulong(msecs)); };
    installOnce(LongLivedWorkers::LongConnection, push);
}
