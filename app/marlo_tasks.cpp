// The main window's side of the task manager: its creation and connections, and what the screens
// are told about each task.
#include "app/marlo.h"

#include "app/tasknotices.h"
#include "market/appmoves.h"
#include "market/taskmanager.h"
#include "processors/startupseams.h"

MARLO::FilesChooser &filesChooser()
{
    static MARLO::FilesChooser chooser;
    return chooser;
}

void MARLO::setFilesChooser(const FilesChooser &chooser)
{
    filesChooser() = chooser;
}

void MARLO::createTaskManager()
{
    // The configuration is read by now: the downloads', adb jobs' and data packages' limits.
    loadTaskLimits();
    m_taskManager = new TaskManager(realTaskWorkers(), this);
    TaskManager *tasks = m_taskManager;
    connect(tasks, &TaskManager::signalTaskStatus, this, &MARLO::slotTaskStatus);
    connect(tasks, &TaskManager::signalTaskProcess, this, &MARLO::slotTaskProcess);
    connect(tasks, &TaskManager::signalResponseDataReady, this, &MARLO::signalResponseDataReady);
    connect(tasks, &TaskManager::signalRefreshSoftList, this, &MARLO::slotRefreshSoftList);
    // The WLAN install goes out as an agent request of the dispatcher.
    connect(tasks, &TaskManager::signalRequestData, this, &MARLO::requestData);
    connect(this, &MARLO::signalDelTask, tasks, &TaskManager::slotDelTask);
    connect(this, &MARLO::signalRetry, tasks, &TaskManager::slotRetry);
    connect(this, &MARLO::signalWifiInstallResult, tasks, &TaskManager::slotWifiInstallResult);
    // Uninstalls and picture pushes: the task list's retries and the agent's WLAN results.
    connect(this, &MARLO::signalAppUninstallRetry, tasks, &TaskManager::slotAppUninstallRetry);
    connect(this, &MARLO::signalPicPushRetry, tasks, &TaskManager::slotPicPushRetry);
    connect(this, &MARLO::signalWifiUnInstallResult, tasks, &TaskManager::slotWifiUnInstallResult);
    connect(this, &MARLO::signalWifiPicPushResult, tasks, &TaskManager::slotWifiPicPushResult);
    // The update information keeps the app rows' move states while moves are queued.
    StartupSessionHooks hooks = startupSessionHooks();
    hooks.appMovesPending = [] { return appMovesQueued(); };
    setStartupSessionHooks(hooks);
    new AppMoveManager(this);
}

void MARLO::slotTaskStatus(STUDOWNLOAD task)
{
    for (const auto &notice : taskStatusNotices(task))
        emit signalNotifyUI(false, notice.first, notice.second);
}

void MARLO::slotTaskProcess(QString key, int percent, QString currentSize, QString totalSize)
{
    const auto notice = taskProgressNotice(key, percent, currentSize, totalSize);
    emit signalNotifyUI(false, notice.first, notice.second);
}
