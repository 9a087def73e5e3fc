// What the tests of the whole road share: ending the session's threads the way the program's own
// shut-down does, so one test's threads never outlive it.
#pragma once

#include "agent/request/aplongconnection.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "device/adbmanager.h"
#include "store/cdbquerythread.h"

#include <QThread>

namespace testsupport {

// Stops the load monitor, the bulk channel, the push connection and the local-query thread, waits
// for each (and for the start-up tasks), then deletes the window and forgets the seams. False when
// a thread did not end within its limit.
inline bool endRoadSession(MARLO *window)
{
    if (AdbManager *adb = window->adbManager())
        adb->wait(10000);
    BusinessMonitor::instance()->stop();
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    APLongConnection::instance()->stop();
    CDBQueryThread::instance()->stop();
    bool ended = BusinessMonitor::instance()->wait(5000);
    ended = CRequestPhoneDataManager::instance()->waitAll(5000) && ended;
    ended = CRecvPhoneDataManager::instance()->waitAll(5000) && ended;
    ended = APLongConnection::instance()->wait(5000) && ended;
    ended = CDBQueryThread::instance()->wait(5000) && ended;
    for (QThread *task : {static_cast<QThread *>(BusinessMonitor::instance()->contactTask()),
                          static_cast<QThread *>(BusinessMonitor::instance()->picTask())}) {
        if (task)
            task->wait(5000);
    }
    delete window;
    shellSeams() = ShellSeams();
    return ended;
}

} // namespace testsupport
