/*
 * Keeps one shared set of start-up callbacks behind a mutex. Setting replaces the whole set;
 * getting copies it and puts defaults into empty entries of the copy, so callers can use those
 * without testing them first. The default for adb runs starts a helper process, waits for it and
 * reports whether it succeeded.
 */
#include "store/startupseams.h"

#include "app/appenv.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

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
        // The lock covers only the copy. Defaults go into the local copy, so the installed set
        // keeps its empty entries.
        QMutexLocker lock(&hooksMutex);
        hooks = installedHooks;
    }
    if (!hooks.setMediaLoadState)
        hooks.setMediaLoadState = [](int, int) {};
    if (!hooks.mediaBackupKind)
        hooks.mediaBackupKind = [] { return QString(); };
    if (!hooks.dropFirstMediaBackup)
        hooks.dropFirstMediaBackup = [] {};
    if (!hooks.appMovesPending)
        hooks.appMovesPending = [] { return false; };
    if (!hooks.startMarketCookie)
        hooks.startMarketCookie = [] {};
    if (!hooks.sendPhoneInfo)
        hooks.sendPhoneInfo = [](const QString &) {};
    if (!hooks.requestPhoneData)
        hooks.requestPhoneData = [](int, const QStringList &) {};
    if (!hooks.runAdb)
        hooks.runAdb = runConfiguredAdb;
    return hooks;
}

bool runConfiguredAdb(const QStringList &args, int timeoutMs)
{
    QProcess adb;
    adb.start(sysInfoPaths().adbDir + QStringLiteral("/vellumar_helper"), args, QIODevice::ReadWrite);
    if (!adb.waitForStarted(timeoutMs))
        return false;
    const bool finished = adb.waitForFinished(timeoutMs);
    adb.readAll();
    // After a timeout the process is killed and given up to a second to end before the QProcess
    // object goes away.
    if (!finished) {
        adb.kill();
        adb.waitForFinished(1000);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested first and
    // counts as failure.
    return adb.exitStatus() == QProcess::NormalExit && adb.exitCode() == 0;
}
