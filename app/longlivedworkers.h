// The threads that live for the whole run, started by main in one order and told to stop, after
// the event loop, in another. Each subsystem that builds one of them installs its hooks here, in
// installLongLivedWorkers() (app/appstartup.cpp); a place without hooks is skipped.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace LongLivedWorkers {

enum Worker {
    BusinessMonitor,    // start-up load monitor
    DbAdmin,            // database gate sqliteAdmin, kept in dbAdmin
    DbQueryThread,      // local-query thread CDBQueryThread
    RecvPhoneData,      // bulk channel: ten receive workers (CRecvPhoneDataManager)
    RequestPhoneData,   // bulk channel: five senders (CRequestPhoneDataManager)
    LongConnection,     // push connection APLongConnection (started by the load monitor, stopped here)
    WorkerCount
};

struct Hooks
{
    std::function<void()> start;          // creates the object when needed and starts its thread(s)
    std::function<void()> stop;           // clears the run flag under the worker's own mutex
    std::function<bool(int msecs)> wait;  // waits for the thread(s) to finish; true when they did
};

// The order of start-up and the order of the stop requests after the event loop.
const QList<Worker> &startOrder();
const QList<Worker> &stopOrder();
QString name(Worker worker);

void install(Worker worker, const Hooks &hooks);
// True when the worker's place has hooks (one filled before, e.g. by a test, is kept by installers).
bool installed(Worker worker);
void clear();  // for the tests

// Starts every installed worker in the start order.
void startAll();
// Tells every installed worker to stop, in the stop order, then waits for each, all within the
// given bound. Qt aborts when a running QThread is destroyed, so nothing may go before this returns.
// Returns the names of the workers still running when the bound ran out.
QStringList stopAll(int waitMsecs);

} // namespace LongLivedWorkers
