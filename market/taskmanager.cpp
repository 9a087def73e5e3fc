/*
 * Moves each app from download, through unpacking when it is a big package, to its install, and
 * hands each downloaded picture on to the push list. Workers report by signals, and the slots here
 * release the worker, update the lists and start the next waiting task. Tasks are matched by
 * taskKey: appTaskKeys and picTaskKeys hold the keys in progress, and setupQueue and setupTasks
 * hold the two halves of a pending install. App and picture downloads each have maxDownloads
 * slots, while installs run by a SetupWorker go one at a time, guarded by installingFile. A failed
 * install waits in failedInstalls until slotRetry or slotAppDelete takes it out.
 */
#include "market/taskmanager.h"

#include "agent/reply/resultstores.h"
#include "core/apktools.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/jsontext.h"
#include "core/phonestate.h"
#include "market/downloadlog.h"
#include "market/picdownload.h"
#include "store/phonedatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace CommandCode;

namespace {

QString appFolder()
{
    return settingFolder(settingValues().dlAppDir, sysInfoPaths().dlAppDir);
}

QString pictureFolder()
{
    return settingFolder(settingValues().dlPicDir, sysInfoPaths().dlPicDir);
}

// Package "com.a.b" with key "17" gives "com.a.b_17". This is both the base name of the downloaded
// file and the link between a setupQueue item and its entry in setupTasks.
QString setupName(const STUDOWNLOAD &task)
{
    return task.packagename + QLatin1Char('_') + taskKey(task);
}

} // namespace

// Each function returns a new worker without a parent, which the manager then owns. The manager
// tests a function before calling it, so a factory may leave some of them empty.
TaskWorkerFactory realTaskWorkers()
{
    TaskWorkerFactory factory;
    factory.appDownload = [] { return new AppDownload; };
    factory.picDownload = [] { return new PicDownload; };
    factory.appSetup = [] { return new AppSetup; };
    factory.decompression = [] { return new Decompression; };
    factory.appUninstall = [] { return new AppUninstall; };
    factory.picPush = [] { return new PicPush; };
    return factory;
}

TaskManager::TaskManager(const TaskWorkerFactory &workers, QObject *parent)
    : QObject(parent)
    , m_workers(workers)
{
    registerSessionMetaTypes();
    qRegisterMetaType<STUDECOMPRESSION>("STUDECOMPRESSION");
    qRegisterMetaType<QList<STUDOWNLOAD>>("QList<STUDOWNLOAD>");
    downloadCounter = new RecordDownLoadInfo;
    downloadCounter->setParent(this);
}

// Workers are deleted at once here, not through the event loop. A download, unpack or setup worker
// leaves its list before releaseWorker gets it, so none of those is deleted twice.
TaskManager::~TaskManager()
{
    // The workers have no parent: they go with the manager.
    for (DownloadWorker *worker : downloadThreads)
        delete worker;
    for (PicDownloadWorker *worker : picDownloadThreads)
        delete worker;
    for (SetupWorker *worker : setupThreads)
        delete worker;
    for (UnpackWorker *worker : unpackThreads)
        delete worker;
    for (UninstallWorker *worker : uninstallThreads)
        delete worker;
    for (PushWorker *worker : pushThreads)
        delete worker;
    abortAppMoves();
}

// --- helpers -------------------------------------------------------------------------------------

QString TaskManager::selectedPhone()
{
    // An empty result means that no phone is selected, which startSetup turns into a failed
    // install.
    const CurrentDevice device = currentDeviceInfo();
    return device.selected ? device.info.device : QString();
}

// Often called from a slot that the worker's own signal is running, so the worker must outlive the
// call; deleteLater leaves it until the event loop. Cutting its signals first keeps anything it
// emits afterwards from reaching the manager.
void TaskManager::releaseWorker(QObject *worker)
{
    if (!worker)
        return;
    worker->disconnect();
    worker->deleteLater();
}

// Needs at least two parts joined by dots, each starting with a letter: "com.example" passes,
// while "example", "com.1x" and "com..x" fail. A slash fails as well, so the name cannot lead into
// another folder.
bool TaskManager::isAndroidPackageName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$"));
    return name.size() <= 255 && pattern.match(name).hasMatch();
}

// "a.b-1" passes; ".a", "a..b" and "a/b" fail. The empty string passes too, which is why
// addDownloadTask tests for it separately.
bool TaskManager::isSafeSoftId(const QString &softid)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]*$"));
    return softid.size() <= 128 && pattern.match(softid).hasMatch() && !softid.contains(QLatin1String(".."))
        && !softid.startsWith(QLatin1Char('.'));
}

// Returns a list of one JSON object, the form signalResponseDataReady takes. The strings go
// through jsonQuoted, so quotes in a name or an error text cannot break the object, and root is
// the value of phoneRooted at the moment of the call. In the install reports type is 0 for a
// SetupWorker and 1 for WLAN.
QStringList TaskManager::operationResultJson(const QString &packageName, int state, int flag,
                                             const QString &versionName, int success, const QString &errorstr,
                                             int type)
{
    return {QLatin1String("{\"packageName\":") + jsonQuoted(packageName) + QLatin1String(",\"state\":")
            + QString::number(state) + QLatin1String(",\"flag\":") + QString::number(flag)
            + QLatin1String(",\"versionName\":") + jsonQuoted(versionName) + QLatin1String(",\"success\":")
            + QString::number(success) + QLatin1String(",\"errorstr\":") + jsonQuoted(errorstr)
            + QLatin1String(",\"type\":") + QString::number(type) + QLatin1String(",\"root\":")
            + QLatin1Char(phoneRooted.load() ? '1' : '0') + QLatin1Char('}')};
}

// Gives the index of the first queued move of the package, or -1 when there is none.
int TaskManager::findPackage(const QString &packageName) const
{
    for (int i = 0; i < queuedMoves.size(); ++i) {
        if (queuedMoves.at(i).packageName == packageName)
            return i;
    }
    return -1;
}

// Changes the status on a copy, so the caller's task and the entries in the lists keep theirs.
void TaskManager::reportCopy(const STUDOWNLOAD &task, int status)
{
    STUDOWNLOAD copy = task;
    copy.status = QString::number(status);
    emit signalTaskStatus(copy);
}

// The name comes without its extension: "com.a.b_17" becomes "com.a.b_17.tpk" for a package and
// "com.a.b_17.apk" otherwise. For a picture isPackage has no effect. A file that cannot be removed
// stays without a report.
void TaskManager::removeDownloadedFile(bool isPicture, const QString &name, bool isPackage)
{
    const QString path = isPicture ? pictureFolder() + QLatin1Char('/') + name + QStringLiteral(".jpg")
                                   : appFolder() + QLatin1Char('/') + name
            + (isPackage ? QStringLiteral(".tpk") : QStringLiteral(".apk"));
    if (QFile::exists(path))
        QFile::remove(path);
}

void TaskManager::removeDirectoryTree(const QString &folder)
{
    // Links inside are removed, never followed; what cannot be removed stays.
    if (!folder.isEmpty())
        Decompression::clearUnpackFolder(folder);
}

// --- downloads -----------------------------------------------------------------------------------

void TaskManager::addDownloadTask(const STUDOWNLOAD &task)
{
    // The key is claimed before a slot is looked for, so it covers the task while it waits,
    // downloads and installs. A second request for a claimed app is answered with the repeat
    // message; for a picture it is dropped silently.
    const QString key = taskKey(task);
    if (task.idownloadtype == DOWNLOADAPP) {
        // The package name and the softid become a file name and a phone path.
        if (!isAndroidPackageName(task.packagename) || !isSafeSoftId(task.softid) || task.softid.isEmpty()) {
            qWarning("marlo: a download task with an unusable package name or id was refused");
            emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_SOFT_ERROR, {QString()});
            return;
        }
        if (appTaskKeys.contains(key)) {
            emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_REPEAT_DWONLOAD, {task.appname});
            return;
        }
        appTaskKeys << key;
        // A missing worker function is treated like a full house: the task waits instead of
        // failing.
        if (downloadThreads.size() >= maxDownloads || !m_workers.appDownload) {
            queueWaiting(waitingDownloads, task);
            return;
        }
        // Sent with the status the caller set, ahead of anything the worker reports.
        emit signalTaskStatus(task);
        startAppDownload(task);
    } else if (task.idownloadtype == DOWNLOADPIC) {
        if (!isSafeSoftId(task.softid) || task.softid.isEmpty()) {
            emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_SOFT_ERROR, {QString()});
            return;
        }
        if (picTaskKeys.contains(key))
            return;
        picTaskKeys << key;
        if (picDownloadThreads.size() < maxDownloads && m_workers.picDownload) {
            emit signalTaskStatus(task);
            startPicDownload(task);
            return;
        }
        queueWaiting(waitingPicDownloads, task);
    }
}

// A download that must wait for a free slot joins its queue once, reported as waiting.
void TaskManager::queueWaiting(QList<STUDOWNLOAD> &queue, const STUDOWNLOAD &task)
{
    // restartDownloadTask comes here without refusing a known key, so this search is what keeps a
    // retried task from waiting twice.
    const QString key = taskKey(task);
    for (const STUDOWNLOAD &queued : queue) {
        if (taskKey(queued) == key)
            return;
    }
    queue << task;
    reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING);
}

// The caller has already checked for a free slot and a worker function. The connections, the task
// and the list entry must all be in place before start(), because slotDeleteDownThread finds the
// worker by the key of its task.
void TaskManager::startAppDownload(const STUDOWNLOAD &task)
{
    DownloadWorker *worker = m_workers.appDownload();
    connect(worker, &DownloadWorker::signalDownStatus, this, &TaskManager::slotDeleteTask);
    // A downloaded file is counted once, here, then queued for its install.
    connect(worker, &DownloadWorker::signalSetup, this,
            [this](STUDOWNLOAD done, QString file, int kind, STUDECOMPRESSION dec, bool unpacked) {
                // Tasks of the local market kind are left out of the count.
                if (done.imarkettype != localMarketKind)
                    downloadCounter->record(done.imarkettype);
                slotAddToSetupList(done, file, kind, dec, unpacked);
            });
    connect(worker, &DownloadWorker::signalDownProcess, this, &TaskManager::signalTaskProcess);
    connect(worker, &DownloadWorker::signalDowningStatus, this, &TaskManager::signalTaskStatus);
    connect(worker, &DownloadWorker::signalDeleteDownThread, this, &TaskManager::slotDeleteDownThread);
    // The manager does not pick a worker: each running app download hears the delete request
    // together with the task it is meant for.
    connect(this, &TaskManager::signalDeleteDownload, worker, &DownloadWorker::slotGetAppId);
    worker->setDownloadTask(task);
    downloadThreads << worker;
    // Refers to the worker started last and owns nothing; downloadThreads is the list that counts.
    // It is cleared when that worker is released.
    appDownload = worker;
    worker->start();
}

void TaskManager::startPicDownload(const STUDOWNLOAD &task)
{
    PicDownloadWorker *worker = m_workers.picDownload();
    connect(worker, &PicDownloadWorker::signalDownStatus, this, &TaskManager::slotDeletePicTask);
    // A downloaded picture is counted once, here, then queued for its push.
    connect(worker, &PicDownloadWorker::signalPicPush, this, [this](STUDOWNLOAD done, QString file) {
        // An empty file name is not counted, yet it is still handed to the push list.
        if (!file.isEmpty())
            downloadCounter->record(done.imarkettype);
        slotAddToPicPushList(done, file);
    });
    connect(worker, &PicDownloadWorker::signalDownProcess, this, &TaskManager::signalTaskProcess);
    connect(worker, &PicDownloadWorker::signalDowningStatus, this, &TaskManager::signalTaskStatus);
    connect(worker, &PicDownloadWorker::signalDeleteDownThread, this, &TaskManager::slotDeletePicDownThread);
    connect(this, &TaskManager::signalDeletePicDownload, worker, &PicDownloadWorker::slotGetAppId);
    worker->setTask(task);
    picDownloadThreads << worker;
    picDownload = worker;
    worker->start();
}

// The retry path. Unlike addDownloadTask it accepts a key that is still claimed, refuses an
// unusable name without a message, and leaves the first status report to the worker or to
// queueWaiting.
void TaskManager::restartDownloadTask(const STUDOWNLOAD &task)
{
    const QString key = taskKey(task);
    if (task.idownloadtype == DOWNLOADAPP) {
        if (!isAndroidPackageName(task.packagename) || !isSafeSoftId(task.softid))
            return;
        if (!appTaskKeys.contains(key))
            appTaskKeys << key;
        if (downloadThreads.size() < maxDownloads && m_workers.appDownload) {
            startAppDownload(task);
            return;
        }
        queueWaiting(waitingDownloads, task);
    } else if (task.idownloadtype == DOWNLOADPIC) {
        if (!isSafeSoftId(task.softid))
            return;
        if (!picTaskKeys.contains(key))
            picTaskKeys << key;
        if (picDownloadThreads.size() < maxDownloads && m_workers.picDownload) {
            startPicDownload(task);
            return;
        }
        queueWaiting(waitingPicDownloads, task);
    }
}

// Passes a status on when its key was still claimed, or when no key is left at all. With keys A
// and B, the first status for A passes and leaves B; a second one for A is then dropped, because B
// is still there. removeAll runs first, so isEmpty sees the list without this key.
void TaskManager::slotDeleteTask(STUDOWNLOAD task)
{
    const QString key = taskKey(task);
    if (appTaskKeys.removeAll(key) > 0 || appTaskKeys.isEmpty())
        emit signalTaskStatus(task);
}

// The same rule as slotDeleteTask, over the keys of the pictures.
void TaskManager::slotDeletePicTask(STUDOWNLOAD task)
{
    const QString key = taskKey(task);
    if (picTaskKeys.removeAll(key) > 0 || picTaskKeys.isEmpty())
        emit signalTaskStatus(task);
}

// Frees the slot of the worker with this key and fills it from the front of the waiting queue, so
// the oldest waiting task goes first. The refill is tried even when no worker matched.
void TaskManager::slotDeleteDownThread(QString packageName, QString key, bool removeFile)
{
    for (int i = 0; i < downloadThreads.size(); ++i) {
        DownloadWorker *worker = downloadThreads.at(i);
        if (taskKey(worker->task()) != key)
            continue;
        // Decides between the .tpk and the .apk extension when the file is removed.
        const bool isbig = worker->task().isbig;
        downloadThreads.removeAt(i);
        if (appDownload == worker)
            appDownload = nullptr;
        releaseWorker(worker);
        if (removeFile)
            removeDownloadedFile(false, packageName + QLatin1Char('_') + key, isbig);
        break;
    }
    if (!waitingDownloads.isEmpty() && downloadThreads.size() < maxDownloads && m_workers.appDownload)
        startAppDownload(waitingDownloads.takeFirst());
}

// Works as slotDeleteDownThread does, but a picture's file is named by the key alone.
void TaskManager::slotDeletePicDownThread(QString key, bool removeFile)
{
    for (int i = 0; i < picDownloadThreads.size(); ++i) {
        PicDownloadWorker *worker = picDownloadThreads.at(i);
        if (taskKey(worker->task()) != key)
            continue;
        picDownloadThreads.removeAt(i);
        if (picDownload == worker)
            picDownload = nullptr;
        releaseWorker(worker);
        if (removeFile)
            removeDownloadedFile(true, key, false);
        break;
    }
    if (!waitingPicDownloads.isEmpty() && picDownloadThreads.size() < maxDownloads && m_workers.picDownload)
        startPicDownload(waitingPicDownloads.takeFirst());
}

// --- installs ------------------------------------------------------------------------------------

bool TaskManager::isUnpacking(const QString &path) const
{
    // Paths are compared as plain text, so two spellings of the same file count as different
    // packages.
    for (UnpackWorker *worker : unpackThreads) {
        if (worker->packagePath() == path)
            return true;
    }
    return false;
}

// An item stays in setupQueue while its install runs, so this is true for the file being installed
// as well as for those waiting.
bool TaskManager::isQueuedForSetup(const QString &path) const
{
    for (const SetupItem &item : setupQueue) {
        if (item.localFile == path)
            return true;
    }
    return false;
}

// Unpacking has no limit like maxDownloads. The package path identifies the worker when it is
// dropped, so callers first make sure with isUnpacking that the path is not in work already.
void TaskManager::startDecompression(const STUDOWNLOAD &task, const QString &path, int kind)
{
    if (!m_workers.decompression)
        return;
    UnpackWorker *worker = m_workers.decompression();
    connect(worker, &UnpackWorker::signalDecompressionReturn, this, &TaskManager::slotDecompressionReturn);
    worker->setDecompressionTask(task, path, kind);
    unpackThreads << worker;
    decompression = worker;
    worker->start();
}

// A big package passes through here twice: first with unpacked false, which just starts the
// unpacking, then from slotDecompressionReturn with unpacked true, which queues the install. A
// plain APK is queued on its first pass.
void TaskManager::slotAddToSetupList(STUDOWNLOAD task, QString localFile, int kind, STUDECOMPRESSION dec,
                                     bool unpacked)
{
    if (task.isbig && !unpacked) {
        if (localFile.isEmpty())
            return;
        if (!isUnpacking(localFile) && !isQueuedForSetup(localFile))
            startDecompression(task, localFile, kind);
        else
            emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_REPEAT_DWONLOAD, {QString()});
        return;
    }
    if (localFile.isEmpty())
        return;
    reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END);
    if (isQueuedForSetup(localFile))
        return;
    // The item holds the file side of the install and setupTasks the task side. Both are needed
    // later: slotSetupReturn takes the first item and looks for the task with the same setupName.
    setupQueue << SetupItem{setupName(task), localFile, dec, kind, unpacked};
    const QString key = taskKey(task);
    for (const STUDOWNLOAD &queued : setupTasks) {
        if (taskKey(queued) == key)
            return;
    }
    setupTasks << task;

    const QString phone = selectedPhone();
    // Over WLAN the install leaves as a request and does not wait for installingFile, so it may
    // overlap another install. Its outcome comes back through slotWifiInstallResult.
    if (overWlan(phone)) {
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ING);
        // For a big package the APK inside the unpacked folder is sent, not the package itself.
        sendWifiInstall(task, task.isbig ? dec.apkPath : localFile, kind);
        return;
    }
    startSetup(task, localFile, kind, dec, unpacked);
}

// slotWifiInstallResult reads the file, the key and the kind back from positions 2, 3 and 4 of
// this list and expects five entries, so the order and the length must change in both places
// together.
void TaskManager::sendWifiInstall(const STUDOWNLOAD &task, const QString &localFile, int kind)
{
    QString packageName;
    QString versionCode;
    readApkBadging(localFile, &packageName, &versionCode);
    emit signalRequestData(TRADE_PHONE_ANDROID_WIFI_INSTALL_APP,
                           {task.packagename, versionCode, localFile, taskKey(task), QString::number(kind)});
}

// Ends the life of a pending install in all four lists. Emptying installingFile lets the next
// install start, and dropping the key lets the same app be requested again without the repeat
// message.
void TaskManager::dropSetupBookkeeping(const STUDOWNLOAD &task, const QString &localFile)
{
    const QString key = taskKey(task);
    setupQueue.erase(std::remove_if(setupQueue.begin(), setupQueue.end(),
                                    [&](const SetupItem &item) { return item.localFile == localFile; }),
                     setupQueue.end());
    setupTasks.erase(std::remove_if(setupTasks.begin(), setupTasks.end(),
                                    [&](const STUDOWNLOAD &queued) { return taskKey(queued) == key; }),
                     setupTasks.end());
    appTaskKeys.removeAll(key);
    installingFile.removeAll(localFile);
}

// While another install runs this returns at once and the item simply stays in setupQueue;
// slotSetupReturn picks it up later.
void TaskManager::startSetup(const STUDOWNLOAD &task, const QString &localFile, int kind,
                             const STUDECOMPRESSION &dec, bool unpacked)
{
    if (!installingFile.isEmpty() || setupQueue.isEmpty())
        return;
    const QString serial = selectedPhone();
    // Without a phone or a worker function the install fails right away. The item has to leave
    // setupQueue, or its path would count as a repeat from then on; it moves to failedInstalls,
    // where slotRetry can find it.
    if (serial.isEmpty() || !m_workers.appSetup) {
        dropSetupBookkeeping(task, localFile);
        STUDOWNLOAD failed = task;
        failed.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
        recordFailedInstall(failed, localFile, kind, dec, unpacked);
        return;
    }
    installingFile << localFile;
    SetupWorker *worker = m_workers.appSetup();
    connect(worker, &SetupWorker::signalSetupStatus, this, &TaskManager::signalTaskStatus);
    connect(worker, &SetupWorker::signalSetupReturn, this, &TaskManager::slotSetupReturn);
    // installingFile was empty before the append, so its first entry is localFile.
    worker->setSetupTask(task, installingFile.first(), serial, kind, dec, unpacked);
    setupThreads << worker;
    appSetup = worker;
    worker->start();
}

// Closes one install and starts the next. Any status other than the two final ones returns early
// and leaves the worker and the lists as they are.
void TaskManager::slotSetupReturn(STUDOWNLOAD task, QString localFile, QString result, int kind,
                                  STUDECOMPRESSION dec, bool unpacked)
{
    const bool installed = task.status == QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END);
    const bool failed = task.status == QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
    if (!installed && !failed)
        return;
    // Must come before the startSetup call below, which does nothing while installingFile has an
    // entry.
    dropSetupBookkeeping(task, localFile);
    // sender() is the worker when its signal led here and null on a plain call. The first listed
    // worker then stands in for it, as one install runs at a time.
    SetupWorker *worker = qobject_cast<SetupWorker *>(sender());
    if (!worker && !setupThreads.isEmpty())
        worker = setupThreads.first();
    if (worker && setupThreads.removeOne(worker)) {
        if (appSetup == worker)
            appSetup = nullptr;
        releaseWorker(worker);
    }
    if (installed) {
        emit signalTaskStatus(task);
        emit signalRefreshSoftList(1, task.packagename);
        emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                     operationResultJson(task.packagename, 1, 6, task.appname, 1, result, 0));
    } else {
        recordFailedInstall(task, localFile, kind, dec, unpacked);
        emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                     operationResultJson(task.packagename, 1, 6, task.appname, 0, result, 0));
    }
    // The unpacked folder goes after a success and after a failure alike; the package file stays,
    // so a retry can unpack it again.
    if (task.isbig && !dec.unpackDir.isEmpty())
        removeDirectoryTree(dec.unpackDir);
    if (setupQueue.isEmpty() || setupTasks.isEmpty())
        return;
    // The first item sets the order and the loop finds its task: an item named "com.a.b_17" goes
    // with the queued task of package "com.a.b" and key "17".
    const SetupItem head = setupQueue.first();
    for (const STUDOWNLOAD &queued : setupTasks) {
        if (setupName(queued) == head.name) {
            startSetup(queued, head.localFile, head.kind, head.dec, head.unpacked);
            return;
        }
    }
}

// Here the item's name is the bare key, not setupName, and slotRetry and slotAppDelete search for
// it in that form. A key already kept is not added again, so the earlier entry stays, but the
// status is reported each time. The caller must have set the error status.
void TaskManager::recordFailedInstall(STUDOWNLOAD task, const QString &localFile, int kind,
                                      const STUDECOMPRESSION &dec, bool unpacked)
{
    const QString key = taskKey(task);
    bool known = false;
    for (const SetupItem &item : failedInstalls)
        known = known || item.name == key;
    if (!known)
        failedInstalls << SetupItem{key, localFile, dec, kind, unpacked};
    emit signalTaskStatus(task);
}

// Finds the worker by the path of its package, since the result signal carries no pointer to it.
void TaskManager::dropUnpackWorker(const QString &packageFile)
{
    for (int i = 0; i < unpackThreads.size(); ++i) {
        UnpackWorker *worker = unpackThreads.at(i);
        if (worker->packagePath() != packageFile)
            continue;
        unpackThreads.removeAt(i);
        if (decompression == worker)
            decompression = nullptr;
        releaseWorker(worker);
        return;
    }
}

// The result "0" means success. A kind of 0 keeps the task that came along; for any other kind the
// task is built anew from the unpacked APK, because installLocalFiles had just an empty one to
// give.
void TaskManager::slotDecompressionReturn(STUDOWNLOAD task, STUDECOMPRESSION dec, QString packageFile, int kind,
                                          QString result)
{
    if (result == QLatin1String("0")) {
        dropUnpackWorker(packageFile);
        if (kind != 0) {
            STUDOWNLOAD local = readApkInfo(dec.apkPath);
            local.appname.remove(QLatin1Char('?'));
            if (!isQueuedForSetup(packageFile)) {
                // A local file has no id from a market, so the counter supplies one: with
                // nextLocalId at 5 this task gets "5" and the next local one "6".
                local.softid = QString::number(nextLocalId);
                local.imarkettype = localMarketKind;
                local.idownloadtype = DOWNLOADAPP;
                local.isbig = true;
                local.onlyId.clear();
                slotAddToSetupList(local, packageFile, kind, dec, true);
                ++nextLocalId;
            }
        } else if (!isQueuedForSetup(packageFile)) {
            slotAddToSetupList(task, packageFile, kind, dec, true);
        }
        return;
    }
    // The tip names why, when the package was refused for its size.
    emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_SOFT_ERROR, {dec.refusal});
    dropUnpackWorker(packageFile);
    // Clears away whatever a failed run had already unpacked.
    if (task.isbig && !dec.unpackDir.isEmpty())
        removeDirectoryTree(dec.unpackDir);
    // A local package ends here: the message above is its whole report, and nothing is kept for a
    // retry.
    if (kind != 0)
        return;
    STUDOWNLOAD copy = task;
    copy.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
    // The key is given up so that the app can be requested again; slotRetry claims it once more.
    // The failure is kept with unpacked false, so a retry starts with the unpacking.
    appTaskKeys.removeAll(taskKey(task));
    recordFailedInstall(copy, packageFile, kind, dec, false);
}

void TaskManager::installLocalFiles(const QStringList &files)
{
    for (const QString &path : files) {
        // For "x.tpk" this gives "tpk". The comparison below is case-sensitive, so "x.TPK" is read
        // as an APK, and a path without a dot is taken whole, as lastIndexOf gives -1 and mid
        // starts at 0.
        const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
        if (extension == QLatin1String("tpk")) {
            if (!isUnpacking(path) && !isQueuedForSetup(path)) {
                // Nothing is known of the app before unpacking, so the task carries just isbig;
                // slotDecompressionReturn fills in the rest.
                STUDOWNLOAD empty;
                empty.isbig = true;
                startDecompression(empty, path, 1);
            } else {
                emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_REPEAT_DWONLOAD, {QString()});
            }
            continue;
        }
        STUDOWNLOAD task = readApkInfo(path);
        // "Ma?p" becomes "Map", and a name made of question marks alone becomes empty, which
        // refuses the file below just like one without a name.
        task.appname.remove(QLatin1Char('?'));
        if (task.appname.isEmpty()) {
            emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_SOFT_ERROR, {QString()});
            continue;
        }
        // A queued APK is skipped silently, whereas a repeated .tpk above gets the repeat message.
        if (isQueuedForSetup(path))
            continue;
        task.softid = QString::number(nextLocalId);
        task.imarkettype = localMarketKind;
        task.idownloadtype = DOWNLOADAPP;
        task.isbig = false;
        task.onlyId.clear();
        // Kind 1 marks a local file.
        slotAddToSetupList(task, path, 1, STUDECOMPRESSION(), false);
        ++nextLocalId;
    }
}

// A failed download starts over; with any other status the task is looked up among the failed
// installs, and nothing happens if it is not there.
void TaskManager::slotRetry(STUDOWNLOAD task)
{
    if (task.status == QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR)) {
        restartDownloadTask(task);
        return;
    }
    const QString key = taskKey(task);
    for (int i = 0; i < failedInstalls.size(); ++i) {
        if (failedInstalls.at(i).name != key)
            continue;
        // Taking the item out makes a second click on retry find nothing, and lets a new failure
        // be recorded with fresh data.
        const SetupItem item = failedInstalls.takeAt(i);
        // The task is known again until its install ends.
        if (!appTaskKeys.contains(key))
            appTaskKeys << key;
        // The unpacked folder of the first try is gone, so an empty unpack result goes in with
        // unpacked false, and a big package is unpacked again.
        slotAddToSetupList(task, item.localFile, item.kind, STUDECOMPRESSION(), false);
        return;
    }
}

void TaskManager::slotWifiInstallResult(QStringList args, bool ok, QString result)
{
    // Five entries are what sendWifiInstall wrote. With another count, or when no task has the
    // key, the general report at the end is sent instead.
    if (args.size() == 5) {
        const QString file = args.at(2);
        const QString key = args.at(3);
        setupQueue.erase(std::remove_if(setupQueue.begin(), setupQueue.end(),
                                        [&](const SetupItem &item) { return item.localFile == file; }),
                         setupQueue.end());
        for (int i = 0; i < setupTasks.size(); ++i) {
            if (taskKey(setupTasks.at(i)) != key)
                continue;
            // takeAt removes the entry and yields the task in one step; the return below ends the
            // loop before the shifted indexes matter.
            STUDOWNLOAD task = setupTasks.takeAt(i);
            appTaskKeys.removeAll(key);
            task.status = QString::number(ok ? APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END
                                             : APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
            // A failure is reported once, as it is kept for a retry.
            if (ok)
                emit signalTaskStatus(task);
            else
                recordFailedInstall(task, file, args.at(4).toInt(), STUDECOMPRESSION(), false);
            emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                         operationResultJson(task.packagename, 1, 6, task.appname, ok ? 1 : 0,
                                                             result, 1));
            return;
        }
    }
    // No task is at hand here, so the name field stays empty. value(0) gives an empty package name
    // for an empty list, where at(0) would be out of range.
    emit signalResponseDataReady(false, TRADE_PHONE_ANDROID_LONG_CONNECTION,
                                 operationResultJson(args.value(0), 1, 6, QString(), ok ? 1 : 0, result, 1));
}

// --- deleting tasks ------------------------------------------------------------------------------

void TaskManager::slotDelTask(QList<STUDOWNLOAD> tasks, bool removeFiles)
{
    // Tasks of any other type are passed over without a report.
    for (const STUDOWNLOAD &task : tasks) {
        if (task.idownloadtype == DOWNLOADAPP)
            slotAppDelete(task, removeFiles);
        else if (task.idownloadtype == DOWNLOADPIC)
            slotPicDelete(task, removeFiles);
        else if (task.idownloadtype == UNINSTALLAPP)
            slotAppUninstallDelete(task, removeFiles);
    }
}

// The status in the caller's copy tells which stage the task is in, and so which lists have to
// forget it.
void TaskManager::slotAppDelete(const STUDOWNLOAD &task, bool removeFiles)
{
    const QString key = taskKey(task);
    const int status = task.status.toInt();
    // Used for failed downloads as well: the search may then find nothing, but the key is released
    // in either case.
    auto removeWaiting = [&] {
        for (int i = 0; i < waitingDownloads.size(); ++i) {
            if (taskKey(waitingDownloads.at(i)) == key) {
                waitingDownloads.removeAt(i);
                break;
            }
        }
        appTaskKeys.removeAll(key);
    };
    // Only files this program downloaded, and only names it could have made, are deleted.
    const bool mayDeleteFile = removeFiles && task.imarkettype != localMarketKind
        && isAndroidPackageName(task.packagename) && isSafeSoftId(task.softid);
    switch (status) {
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING:
        removeWaiting();
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL);
        break;
    // Nothing is cleared here. The running worker gets the request, and the key and the slot are
    // given back in slotDeleteTask and slotDeleteDownThread when its signals arrive.
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ING:
        emit signalDeleteDownload(task, removeFiles);
        break;
    // Downloaded but still waiting for the install, so both halves of the pending install go, the
    // item by setupName and the task by key.
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END:
        for (int i = 0; i < setupQueue.size(); ++i) {
            if (setupQueue.at(i).name == setupName(task)) {
                setupQueue.removeAt(i);
                break;
            }
        }
        setupTasks.erase(std::remove_if(setupTasks.begin(), setupTasks.end(),
                                        [&](const STUDOWNLOAD &queued) { return taskKey(queued) == key; }),
                         setupTasks.end());
        appTaskKeys.removeAll(key);
        if (mayDeleteFile)
            removeDownloadedFile(false, setupName(task), task.isbig);
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL);
        break;
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR:
        removeWaiting();
        if (mayDeleteFile) {
            removeDownloadedFile(false, setupName(task), task.isbig);
            // The download list's line goes along with the file; when the file is kept, the line
            // is kept too.
            removeDownListLine(downListPath(), key);
        }
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL);
        break;
    // failedInstalls is searched by the bare key, as recordFailedInstall stored it. appTaskKeys
    // needs no change, because the key was released when the install failed.
    case APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR:
        for (int i = 0; i < failedInstalls.size(); ++i) {
            if (failedInstalls.at(i).name == key) {
                failedInstalls.removeAt(i);
                break;
            }
        }
        if (mayDeleteFile)
            removeDownloadedFile(false, setupName(task), task.isbig);
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_DEL);
        break;
    // A running install lands here: the request is ignored and the install goes on.
    default:
        break;
    }
}

// Follows the stages of slotAppDelete with the picture lists. The file name comes from the key
// alone, so no package name is checked.
void TaskManager::slotPicDelete(const STUDOWNLOAD &task, bool removeFiles)
{
    const QString key = taskKey(task);
    const bool mayDeleteFile = removeFiles && isSafeSoftId(task.softid);
    auto removeWaiting = [&] {
        for (int i = 0; i < waitingPicDownloads.size(); ++i) {
            if (taskKey(waitingPicDownloads.at(i)) == key) {
                waitingPicDownloads.removeAt(i);
                break;
            }
        }
        picTaskKeys.removeAll(key);
    };
    switch (task.status.toInt()) {
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING:
        removeWaiting();
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL);
        break;
    // As with apps, the running worker is asked, and its own signals lead to the cleanup.
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ING:
        emit signalDeletePicDownload(task, removeFiles);
        break;
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END:
        for (int i = 0; i < queuedPushFiles.size(); ++i) {
            const QString file = queuedPushFiles.at(i);
            const int slash = file.lastIndexOf(QLatin1Char('/'));
            const int dot = file.lastIndexOf(QLatin1Char('.'));
            // The base name of the file is the key: in "/pics/42.jpg" the slash is at 5 and the
            // dot at 8, so two characters from position 6 give "42".
            if (file.mid(slash + 1, dot - slash - 1) == key) {
                queuedPushFiles.removeAt(i);
                break;
            }
        }
        pushTasks.erase(std::remove_if(pushTasks.begin(), pushTasks.end(),
                                       [&](const STUDOWNLOAD &queued) { return taskKey(queued) == key; }),
                        pushTasks.end());
        picTaskKeys.removeAll(key);
        if (mayDeleteFile)
            removeDownloadedFile(true, key, false);
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL);
        break;
    case APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR:
        removeWaiting();
        if (mayDeleteFile)
            removeDownloadedFile(true, key, false);
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL);
        break;
    // A failed push is kept under its key in failedPushes; once removed, it can no longer be found
    // there for another try.
    case APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR:
        for (int i = 0; i < failedPushes.size(); ++i) {
            if (failedPushes.at(i).key == key) {
                failedPushes.removeAt(i);
                break;
            }
        }
        if (mayDeleteFile)
            removeDownloadedFile(true, key, false);
        reportCopy(task, APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_DEL);
        break;
    default:
        break;
    }
}

// Uninstalls are matched by package name, not by taskKey, and have no downloaded file, so
// removeFiles plays no part. Just a waiting or a failed uninstall can be taken back; with any
// other status nothing happens.
void TaskManager::slotAppUninstallDelete(const STUDOWNLOAD &task, bool removeFiles)
{
    Q_UNUSED(removeFiles);
    switch (task.status.toInt()) {
    case APP_UI_UNINSTALL_ADD:
        // The name and the task are kept in separate lists and have to go together, or one would
        // be left without its partner.
        queuedUninstalls.removeOne(task.packagename);
        uninstallTasks.erase(std::remove_if(uninstallTasks.begin(), uninstallTasks.end(),
                                            [&](const STUDOWNLOAD &queued) {
                                                return queued.packagename == task.packagename;
                                            }),
                             uninstallTasks.end());
        reportCopy(task, APP_UI_UNINSTALL_DEL);
        break;
    case APP_UI_UNINSTALL_ERROR:
        failedUninstalls.removeOne(task.packagename);
        reportCopy(task, APP_UI_UNINSTALL_DEL);
        break;
    default:
        break;
    }
}
