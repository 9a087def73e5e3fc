/*
 * Keeps one process-wide set of replaceable calls behind a mutex and hands out copies in which
 * each empty slot has a working default. A caller can therefore invoke a member without testing it
 * first.
 */
#include "processors/startupseams.h"

#include "agent/request/phonedatarequester.h"
#include "core/toolprocess.h"
#include "store/cdbquerythread.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex hooksMutex;
StartupSessionHooks installedHooks;
} // namespace

void setStartupSessionHooks(const StartupSessionHooks &hooks)
{
    QMutexLocker lock(&hooksMutex);
    installedHooks = hooks;
}

StartupSessionHooks startupSessionHooks()
{
    StartupSessionHooks hooks;
    {
        // The lock covers just the copy. Defaults go into the local copy, so the stored set keeps
        // its empty slots, and no hook is called with the mutex held.
        QMutexLocker lock(&hooksMutex);
        hooks = installedHooks;
    }
    if (!hooks.appMovesPending)
        hooks.appMovesPending = [] { return false; };
    if (!hooks.startMarketCookie)
        hooks.startMarketCookie = [] {};
    if (!hooks.sendPhoneInfo)
        hooks.sendPhoneInfo = [](const QString &) {};
    if (!hooks.requestPhoneData)
        hooks.requestPhoneData = [](int code, const QStringList &args) { PhoneDataRequester().requestPhoneData(code, args); };
    if (!hooks.queueLocalQuery)
        hooks.queueLocalQuery = [](int code, const QStringList &args) { CDBQueryThread::instance()->addQuery(code, args); };
    if (!hooks.runAdb)
        hooks.runAdb = runConfiguredAdb;
    return hooks;
}

bool runConfiguredAdb(const QStringList &args, int timeoutMs)
{
    return runTool(adbClientPath(), args, timeoutMs).succeeded();
}
