// The task manager's jobs on the selected phone itself: uninstalls and picture pushes (one at a
// time over USB, one agent request each over the WLAN), and what happens to every job on the
// phone when the phone changes.
#include "market/taskmanager.h"

#include "agent/reply/resultstores.h"
#include "core/commandcode.h"

using namespace CommandCode;

namespace {

// The key a pushed file stands for: its name without folder and extension.
QString keyOfFile(const QString &file)
{
    // A dot counts only after the last slash, so a dot in a folder name cuts nothing off. For
    // /tmp/pics/31234.jpg the slash is at 9 and the dot at 15, and mid(10, 5) gives 31234. Without
    // a slash its position is -1 and the name starts at 0.
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? file.mid(slash + 1, dot - slash - 1) : file.mid(slash + 1);
}

// Market type and softid are both -1 here, so uninstall tasks all share the taskKey "-1-1". That
// is why the uninstall code tells its tasks apart by package name and not by key.
STUDOWNLOAD uninstallTask(const STUAPPDETAILSINFO &app)
{
    STUDOWNLOAD task;
    task.softid = QStringLiteral("-1");
    task.iconurl = app.iconUrl;
    task.appname = app.appName;
    task.packagename = app.packageName;
    task.status = QString::number(APP_UI_UNINSTALL_ADD);
    task.imarkettype = -1;
    task.idownloadtype = UNINSTALLAPP;
    task.isbig = false;
    return task;
}

} // namespace

// --- uninstalls ----------------------------------------------------------------------------------

void TaskManager::addUninstallTasks(const QStringList &packages)
{
    // The packages are matched against one snapshot of the app list, taken before the first
    // uninstall can start or report anything.
    const QList<STUAPPDETAILSINFO> apps = allApps.snapshot();
    for (const QString &package : packages) {
        // A package that failed before is skipped too; it gets back in through
        // slotAppUninstallRetry, which takes it off the failed list first.
        if (queuedUninstalls.contains(package) || failedUninstalls.contains(package))
            continue;
        queuedUninstalls << package;
        for (const STUAPPDETAILSINFO &app : apps) {
            if (app.packageName != package)
                continue;
            STUDOWNLOAD task = uninstallTask(app);
            uninstallTasks << task;
            emit signalTaskStatus(task);
            if (!overWlan(selectedPhone())) {
                // This returns without effect while another uninstall runs. The task then waits in
                // uninstallTasks until slotUninstallRet picks it up.
                startUninstall(task);
                continue;
            }
            // Over the WLAN there is no queue to wait in: each package gets its own agent request,
            // so its task is shown as running at once and ends in slotWifiUnInstallResult.
            task.status = QString::number(APP_UI_UNINSTALL_ING);
            emit signalTaskStatus(task);
            // The agent takes only a well-formed package name; anything else fails here.
            if (isAndroidPackageName(package))
                emit signalRequestData(TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP, {package});
            else
                slotWifiUnInstallResult({package}, false, QStringLiteral("5"));
        }
    }
}

// Takes a package out of the queue, the tasks and the running list together. A name left in
// uninstallingPackage would make startUninstall turn away every later uninstall.
void TaskManager::dropUninstallBookkeeping(const QString &packageName)
{
    queuedUninstalls.removeAll(packageName);
    uninstallTasks.erase(std::remove_if(uninstallTasks.begin(), uninstallTasks.end(),
                                        [&](const STUDOWNLOAD &queued) { return queued.packagename == packageName; }),
                         uninstallTasks.end());
    uninstallingPackage.removeAll(packageName);
}

void TaskManager::startUninstall(const STUDOWNLOAD &task)
{
    // uninstallingPackage is the lock that keeps USB uninstalls to one at a time: it is filled
    // below and emptied by dropUninstallBookkeeping.
    if (!uninstallingPackage.isEmpty() || queuedUninstalls.isEmpty())
        return;
    const QString serial = selectedPhone();
    // Without a phone or a way to make a worker, the task fails here and now. It goes to the
    // failed list, from where it can be retried, and the lock is not taken.
    if (serial.isEmpty() || !m_workers.appUninstall) {
        dropUninstallBookkeeping(task.packagename);
        STUDOWNLOAD failed = task;
        failed.status = QString::number(APP_UI_UNINSTALL_ERROR);
        recordFailedUninstall(failed);
        return;
    }
    uninstallingPackage << task.packagename;
    // Both signals are connected before the worker gets its task and starts, so no report from
    // then on can be missed. The status goes straight through to the manager's own signal; the
    // result comes back to slotUninstallRet.
    UninstallWorker *worker = m_workers.appUninstall();
    connect(worker, &UninstallWorker::signalUninstallStatus, this, &TaskManager::signalTaskStatus);
    connect(worker, &UninstallWorker::signalUninstallRet, this, &TaskManager::slotUninstallRet);
    worker->setUninstallTask(task, serial);
    uninstallThreads << worker;
    worker->start();
}

// Ends one USB uninstall and starts the next. The outcome is read from the task's status, not from
// ok, and a status that is neither end nor error changes nothing, so the worker keeps its place.
void TaskManager::slotUninstallRet(STUDOWNLOAD task, bool ok, QString result)
{
    Q_UNUSED(ok);
    const bool removed = task.status == QString::number(APP_UI_UNINSTALL_END);
    const bool failed = task.status == QString::number(APP_UI_UNINSTALL_ERROR);
    if (!removed && !failed)
        return;
    dropUninstallBookkeeping(task.packagename);
    // sender() gives no worker when the slot is called directly instead of through a signal; the
    // first running worker is then taken as the one that ended.
    UninstallWorker *worker = qobject_cast<UninstallWorker *>(sender());
    if (!worker && !uninstallThreads.isEmpty())
        worker = uninstallThreads.first();
    // The worker is released only if it was still in the list, so a second report from it cannot
    // release it twice.
    if (worker && uninstallThreads.removeOne(worker))
        releaseWorker(worker);
    if (removed) {
        emit signalTaskStatus(task);
        emit signalRefreshSoftList(0, task.packagename);
    } else {
        recordFailedUninstall(task);
    }
    // The last argument is 0 for a job done over USB and 1 for one done over the WLAN, for
    // uninstalls and picture pushes alike.
    emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                 operationResultJson(task.packagename, 0, 6, task.appname, removed ? 1 : 0,
                                                     result, 0));
    // The next uninstall: the first queued package that has a task. A package that had no app
    // record stays queued without one and must not hold up the packages behind it.
    for (const QString &package : queuedUninstalls) {
        for (const STUDOWNLOAD &queued : uninstallTasks) {
            if (queued.packagename == package) {
                startUninstall(queued);
                return;
            }
        }
    }
}

// Keeps the package for a retry, once however often it fails, and reports the task's status each
// time. While the name is on this list addUninstallTasks passes it over.
void TaskManager::recordFailedUninstall(const STUDOWNLOAD &task)
{
    if (!failedUninstalls.contains(task.packagename))
        failedUninstalls << task.packagename;
    emit signalTaskStatus(task);
}

// Ends a WLAN uninstall; args holds just the package, as it was sent with the request.
// addUninstallTasks also calls this itself, with reason "5", for a name it does not send.
void TaskManager::slotWifiUnInstallResult(QStringList args, bool ok, QString result)
{
    if (args.size() != 1)
        return;
    const QString package = args.first();
    queuedUninstalls.removeAll(package);
    STUDOWNLOAD task;
    // Going from the end keeps the lower indexes valid while takeAt shortens the list. All tasks
    // of the package are taken out, but one result is reported.
    for (int i = uninstallTasks.size() - 1; i >= 0; --i) {
        if (uninstallTasks.at(i).packagename != package)
            continue;
        const STUDOWNLOAD taken = uninstallTasks.takeAt(i);
        if (task.packagename.isEmpty())
            task = taken;   // the last one of the package
    }
    // No task means the job was already closed, for example by abortPhoneTasks after a phone
    // change, and a late answer is dropped without a report.
    if (task.packagename.isEmpty())
        return;
    task.status = QString::number(ok ? APP_UI_UNINSTALL_END : APP_UI_UNINSTALL_ERROR);
    // A failure is reported once, as it is kept for a retry.
    if (ok)
        emit signalTaskStatus(task);
    else
        recordFailedUninstall(task);
    emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                 operationResultJson(task.packagename, 0, 6, task.appname, ok ? 1 : 0, result, 1));
}

void TaskManager::slotAppUninstallRetry(STUDOWNLOAD task)
{
    if (!failedUninstalls.contains(task.packagename))
        return;
    // Until the phone's app list names the package again (a new phone still loading) the task
    // stays failed and can be retried later; queued without an app record it could never start.
    bool known = false;
    for (const STUAPPDETAILSINFO &app : allApps.snapshot())
        known = known || app.packageName == task.packagename;
    if (!known)
        return;
    // The name must leave the failed list before the call, since addUninstallTasks skips failed
    // packages. The new task is built from the app record, not from the one handed in.
    failedUninstalls.removeAll(task.packagename);
    addUninstallTasks({task.packagename});
}

// --- picture pushes ------------------------------------------------------------------------------

void TaskManager::slotAddToPicPushList(STUDOWNLOAD task, QString localFile)
{
    if (localFile.isEmpty())
        return;
    // The download is reported as ended before the duplicate check, so a picture whose file is
    // already queued still shows its download as done.
    reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END);
    if (queuedPushFiles.contains(localFile))
        return;
    // From here on the queue knows the picture by its file only. The file's base name has to be
    // the task's key, because slotPicPushReturn and abortPhoneTasks find the task again through
    // keyOfFile.
    queuedPushFiles << localFile;
    const QString key = taskKey(task);
    for (const STUDOWNLOAD &queued : pushTasks) {
        if (taskKey(queued) == key)
            return;
    }
    pushTasks << task;
    if (overWlan(selectedPhone())) {
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ING);
        // The key also names the picture on the phone: market type 3 with softid 1234 becomes
        // sdcard/DCIM/31234.jpg. The result slot needs the local file and the key back to close
        // the job.
        emit signalRequestData(TRADE_PHONE_ANDROID_MEDIA_RESUME,
                               {QStringLiteral("sdcard/DCIM/") + key + QStringLiteral(".jpg"), localFile,
                                QStringLiteral("false"), QString::number(TRADE_PHONE_ANDROID_WIFI_PIC_PUSH), key});
        return;
    }
    startPicPush(task, localFile);
}

// Clears every trace of one push. Removing the file from pushingFile lets the next push start, and
// removing the key from picTaskKeys lets the picture be downloaded again.
void TaskManager::dropPushBookkeeping(const QString &key, const QString &localFile)
{
    queuedPushFiles.removeAll(localFile);
    pushTasks.erase(std::remove_if(pushTasks.begin(), pushTasks.end(),
                                   [&](const STUDOWNLOAD &queued) { return taskKey(queued) == key; }),
                    pushTasks.end());
    picTaskKeys.removeAll(key);
    pushingFile.removeAll(localFile);
}

void TaskManager::startPicPush(const STUDOWNLOAD &task, const QString &localFile)
{
    // As with uninstalls, a non-empty pushingFile means a push is running; the new one stays
    // queued until slotPicPushReturn reaches it.
    if (!pushingFile.isEmpty() || queuedPushFiles.isEmpty())
        return;
    const QString serial = selectedPhone();
    if (serial.isEmpty() || !m_workers.picPush) {
        dropPushBookkeeping(taskKey(task), localFile);
        STUDOWNLOAD failed = task;
        failed.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
        recordFailedPush(failed, localFile);
        return;
    }
    pushingFile << localFile;
    PushWorker *worker = m_workers.picPush();
    connect(worker, &PushWorker::signalPicPushStatus, this, &TaskManager::signalTaskStatus);
    connect(worker, &PushWorker::signalPicPushReturn, this, &TaskManager::slotPicPushReturn);
    worker->setTask(task, pushingFile.first(), serial);
    pushThreads << worker;
    worker->start();
}

// Ends one USB push and starts the next. Status values other than install end and install error
// are ignored, so the bookkeeping stays as it is until the push is really over.
void TaskManager::slotPicPushReturn(STUDOWNLOAD task, QString localFile, QString result)
{
    const bool pushed = task.status == QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END);
    const bool failed = task.status == QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
    if (!pushed && !failed)
        return;
    // The bookkeeping goes first: startPicPush at the end of this slot would return at once if the
    // ended file were still in pushingFile.
    dropPushBookkeeping(taskKey(task), localFile);
    PushWorker *worker = qobject_cast<PushWorker *>(sender());
    if (!worker && !pushThreads.isEmpty())
        worker = pushThreads.first();
    if (worker && pushThreads.removeOne(worker))
        releaseWorker(worker);
    if (pushed) {
        emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                     operationResultJson(task.packagename, 1, 7, task.appname, 1, result, 0));
        emit signalTaskStatus(task);
    } else {
        recordFailedPush(task, localFile);
        emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                     operationResultJson(task.packagename, 0, 7, task.appname, 0, result, 0));
    }
    if (queuedPushFiles.isEmpty() || pushTasks.isEmpty())
        return;
    // The next push is the file at the head of the queue, and its task is the one whose key equals
    // the file's base name.
    const QString head = queuedPushFiles.first();
    const QString key = keyOfFile(head);
    for (const STUDOWNLOAD &queued : pushTasks) {
        if (taskKey(queued) == key) {
            startPicPush(queued, head);
            return;
        }
    }
}

// Keeps the key with its local file so that a retry can push again without a download. A key
// already listed keeps its first entry, but the status is reported in either case.
void TaskManager::recordFailedPush(const STUDOWNLOAD &task, const QString &localFile)
{
    const QString key = taskKey(task);
    bool known = false;
    for (const FailedPush &entry : failedPushes)
        known = known || entry.key == key;
    if (!known)
        failedPushes << FailedPush{key, localFile};
    emit signalTaskStatus(task);
}

void TaskManager::slotWifiPicPushResult(QStringList args, bool ok, QString result)
{
    // The answer has to carry three arguments; the second is the local file and the third the
    // task's key.
    if (args.size() != 3)
        return;
    const QString localFile = args.at(1);
    const QString key = args.at(2);
    queuedPushFiles.removeAll(localFile);
    STUDOWNLOAD task;
    for (int i = pushTasks.size() - 1; i >= 0; --i) {
        if (taskKey(pushTasks.at(i)) != key)
            continue;
        const STUDOWNLOAD taken = pushTasks.takeAt(i);
        // An empty softid marks that no task has been taken yet, which is also how a late answer
        // without a task is recognised below.
        if (task.softid.isEmpty())
            task = taken;   // the last one of the key
    }
    picTaskKeys.removeAll(key);
    if (task.softid.isEmpty())
        return;
    task.status = QString::number(ok ? APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END
                                     : APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
    if (ok)
        emit signalTaskStatus(task);
    else
        recordFailedPush(task, localFile);
    emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                 operationResultJson(task.packagename, ok ? 1 : 0, 7, task.appname, ok ? 1 : 0,
                                                     result, 1));
}

// Retries whichever half failed: a failed download starts again from the download, while a failed
// push reuses the file kept in failedPushes. A key that is not listed there does nothing.
void TaskManager::slotPicPushRetry(STUDOWNLOAD task)
{
    if (task.status == QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR)) {
        restartDownloadTask(task);
        return;
    }
    const QString key = taskKey(task);
    for (int i = 0; i < failedPushes.size(); ++i) {
        if (failedPushes.at(i).key != key)
            continue;
        const QString file = failedPushes.takeAt(i).localFile;
        // The picture is known again until its push ends, so a second download of it cannot
        // overwrite the file being pushed.
        if (!picTaskKeys.contains(key))
            picTaskKeys << key;
        slotAddToPicPushList(task, file);
        return;
    }
}

// --- a phone change ------------------------------------------------------------------------------

void TaskManager::abortPhoneTasks()
{
    // The running jobs end at once: their adb clients are killed and they report nothing more;
    // the queued jobs below are reported failed once instead.
    for (UninstallWorker *worker : uninstallThreads) {
        // Disconnecting comes before the abort, so a result caused by the abort cannot reach the
        // manager and report the same job a second time.
        worker->disconnect(this);
        worker->abort();
        worker->deleteLater();
    }
    uninstallThreads.clear();
    for (PushWorker *worker : pushThreads) {
        worker->disconnect(this);
        worker->abort();
        worker->deleteLater();
    }
    pushThreads.clear();
    for (SetupWorker *worker : setupThreads) {
        // Deleting an install worker kills its adb client.
        worker->disconnect();
        worker->deleteLater();
    }
    setupThreads.clear();
    appSetup = nullptr;

    for (const SetupItem &item : setupQueue) {
        for (const STUDOWNLOAD &task : setupTasks) {
            // A queue item is named package, underscore, key, such as com.example.app_31234; the
            // task is matched by building the same name.
            if (task.packagename + QLatin1Char('_') + taskKey(task) != item.name)
                continue;
            STUDOWNLOAD copy = task;
            copy.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
            // The file, kind and unpacking result are handed on with the failure, so what was
            // already prepared stays with the record.
            recordFailedInstall(copy, item.localFile, item.kind, item.dec, item.unpacked);
        }
    }
    setupQueue.clear();
    setupTasks.clear();
    installingFile.clear();
    for (const SetupItem &item : failedInstalls)
        appTaskKeys.removeAll(item.name);

    // The running push is still in queuedPushFiles, as only dropPushBookkeeping or a WLAN answer
    // removes it, so this loop reports it along with the waiting ones.
    for (const QString &file : queuedPushFiles) {
        const QString key = keyOfFile(file);
        for (const STUDOWNLOAD &task : pushTasks) {
            if (taskKey(task) != key)
                continue;
            STUDOWNLOAD copy = task;
            copy.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
            recordFailedPush(copy, file);
        }
    }
    queuedPushFiles.clear();
    pushTasks.clear();
    pushingFile.clear();
    for (const FailedPush &entry : failedPushes)
        picTaskKeys.removeAll(entry.key);

    // A queued package without a task has nothing to report and simply disappears when the lists
    // are cleared.
    for (const QString &package : queuedUninstalls) {
        for (const STUDOWNLOAD &task : uninstallTasks) {
            if (task.packagename != package)
                continue;
            STUDOWNLOAD copy = task;
            copy.status = QString::number(APP_UI_UNINSTALL_ERROR);
            recordFailedUninstall(copy);
        }
    }
    queuedUninstalls.clear();
    uninstallTasks.clear();
    uninstallingPackage.clear();

    // The running move is stopped and the waiting ones forgotten.
    abortAppMoves();
}
