/*
 * Keeps one set of hooks per worker in a single table indexed by the enum, and runs them in two
 * fixed orders. Installers fill the table first; startAll() then calls the start hooks, and
 * stopAll() calls the stop hooks before it waits for anyone.
 */
#include "app/longlivedworkers.h"

#include <QDeadlineTimer>
#include <QList>

#include <array>

namespace LongLivedWorkers {

namespace {
std::array<Hooks, WorkerCount> &table()
{
    static std::array<Hooks, WorkerCount> hooks;
    return hooks;
}
} // namespace

const QList<Worker> &startOrder()
{
    // LongConnection is left out, so startAll() never calls a start hook installed for it.
    static const QList<Worker> order{BusinessMonitor, DbAdmin, DbQueryThread, RecvPhoneData, RequestPhoneData};
    return order;
}

const QList<Worker> &stopOrder()
{
    static const QList<Worker> order{DbAdmin, LongConnection, RequestPhoneData, RecvPhoneData, BusinessMonitor,
                                     DbQueryThread};
    return order;
}

QString name(Worker worker)
{
    // Indexed by the enum value: the strings must keep the order of Worker.
    static const char *const names[WorkerCount] = {"BusinessMonitor", "sqliteAdmin", "CDBQueryThread",
                                                   "CRecvPhoneDataManager", "CRequestPhoneDataManager",
                                                   "APLongConnection"};
    return worker >= 0 && worker < WorkerCount ? QString::fromLatin1(names[worker]) : QString();
}

void install(Worker worker, const Hooks &hooks)
{
    if (worker >= 0 && worker < WorkerCount)
        table()[worker] = hooks;
}

bool installed(Worker worker)
{
    if (worker < 0 || worker >= WorkerCount)
        return false;
    const Hooks &hooks = table()[worker];
    return hooks.start || hooks.stop || hooks.wait;
}

void clear()
{
    table() = {};
}

void startAll()
{
    for (Worker worker : startOrder()) {
        if (table()[worker].start)
            table()[worker].start();
    }
}

QStringList stopAll(int waitMsecs)
{
    // All the requests go out before the first wait, so the workers wind down side by side.
    for (Worker worker : stopOrder()) {
        if (table()[worker].stop)
            table()[worker].stop();
    }
    QStringList stillRunning;
    const QDeadlineTimer deadline(waitMsecs);
    for (Worker worker : stopOrder()) {
        const Hooks &hooks = table()[worker];
        // The bound is shared: of 3000 ms, a first wait of 2000 leaves 1000 for the rest. Once it
        // is used up, later workers are still asked, with 0.
        if (hooks.wait && !hooks.wait(int(qMax<qint64>(0, deadline.remainingTime()))))
            stillRunning << name(worker);
    }
    return stillRunning;
}

} // namespace LongLivedWorkers
