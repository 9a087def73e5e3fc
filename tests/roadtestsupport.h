// What the tests of the whole road share: pointing the program at the fake agent, and ending the
// session's threads the way the program's own shut-down does, so one test's threads never outlive it.
#pragma once

#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/core/appenv.h"
#include "app/core/syscfg.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "device/adbmanager.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/phonetestenv.h"
#include "store/cdbquerythread.h"
#include "store/processors/storedatabasehooks.h"

#include "bulktestsupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace testsupport {

// Points the configuration in the program folder home at the fake agent's port, paces the bulk
// channel fast and gives the folder the database scripts. False when a step failed.
inline bool pointRoadAtAgent(const QString &home, quint16 agentPort)
{
    if (SetSysCfgString("SYSTEM", "SYSINFO", "PORTCLIENT", QString::number(agentPort)) != 0 || WriteSysCfg() != 0
        || loadSysCfgValues() != 0)
        return false;
    setBulkPacing(fastBulkPacing());
    const QString scripts = home + QStringLiteral("/Resources/sqlfile");
    if (!QDir().mkpath(scripts))
        return false;
    for (const char *name : {"createdb", "cleardb"}) {
        const QString target = scripts + QLatin1Char('/') + QLatin1String(name);
        if (!QFile::exists(target)
            && !QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/") + QLatin1String(name), target))
            return false;
    }
    return true;
}

enum class PushMessages { Ignored, Received };

// Starts what the program's start-up starts (seams, the local-query thread, the bulk channel's
// workers, the load monitor), lets the fake USB source reach the device manager through proc and
// makes the window on the program folder of env. With PushMessages::Received the push connection's
// messages join the receive queue as the program's workers connect them.
inline MARLO *startRoadSession(PhoneTestEnv &env, WinMessageProc &proc, PushMessages push = PushMessages::Ignored)
{
    installShellSeams();
    installStoreDatabaseHooks();
    shellSeams().startLoads = [] { BusinessMonitor::instance()->startLoads(); };
    CDBQueryThread::instance()->start();
    if (push == PushMessages::Received) {
        QObject::connect(APLongConnection::instance(), &APLongConnection::signalPushMessage,
                         CRecvPhoneDataManager::instance(),
                         [](const STUSKTRES &message) { CRecvPhoneDataManager::instance()->enqueue(message); },
                         Qt::DirectConnection);
    }
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    BusinessMonitor::instance()->start();
    proc.attach(&env.usb());
    QObject::connect(&proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
                     &DeviceManager::slotDeviceChanged);

    MARLO::setApplicationFolder(env.home());
    MARLO *window = MARLO::instance();
    shellSeams().connectDeviceManager(window);
    return window;
}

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
