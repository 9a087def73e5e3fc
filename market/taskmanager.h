// The one queue through which app and picture downloads, data-package unpacking and installs run.
// It lives in the GUI thread for the whole run, keeps its lists, runs at most five downloads of a
// kind and one USB install at a time, keeps failed jobs for a retry and reports every change of a
// task. Its workers come from a factory, so tests can hand it fake ones.
#pragma once

#include "core/sessionrecords.h"
#include "market/taskworkers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class RecordDownLoadInfo;
class UsbAppMove;
class WifiAppMove;

// One install, queued or failed.
struct SetupItem
{
    QString name;            // queued: <packagename>_<key>; failed: the key
    QString localFile;       // the .apk or .tpk to install
    STUDECOMPRESSION dec;    // the unpacked data package; empty for a plain .apk
    int kind = 0;            // 0 downloaded here, 1 chosen by the user
    bool unpacked = false;
};

// One failed picture push, kept for a retry.
struct FailedPush
{
    QString key;
    QString localFile;
};

// Where the manager's workers come from. An empty entry leaves that kind of job out: picture
// downloads wait for their worker.
struct TaskWorkerFactory
{
    std::function<DownloadWorker *()> appDownload;
    std::function<PicDownloadWorker *()> picDownload;
    std::function<SetupWorker *()> appSetup;
    std::function<UnpackWorker *()> decompression;
    std::function<UninstallWorker *()> appUninstall;
    std::function<PushWorker *()> picPush;
};
// AppDownload, PicDownload, AppSetup, Decompression, AppUninstall and PicPush.
TaskWorkerFactory realTaskWorkers();

// Whether app moves are waiting or running; read by the reply processors' threads, so the manager
// keeps it beside its list.
bool appMovesQueued();

class TaskManager : public QObject
{
    Q_OBJECT
public:
    explicit TaskManager(const TaskWorkerFactory &workers = realTaskWorkers(), QObject *parent = nullptr);
    ~TaskManager() override;

    static constexpr int maxDownloads = 5;

    // --- entries -------------------------------------------------------------------------------
    // A market download; refuses a second app task of one key (30096 with its name) and an app
    // task whose package name or softid would not make a safe file name (162001).
    void addDownloadTask(const STUDOWNLOAD &task);
    // Local .apk and .tpk files the user chose.
    void installLocalFiles(const QStringList &files);
    // The index of the package among the queued app moves, -1 when it is not there.
    int findPackage(const QString &packageName) const;
    bool hasQueuedMoves() const { return !queuedMoves.isEmpty(); }
    // Uninstalls of the selected phone's apps, by package name: over USB one at a time, over the
    // WLAN one agent request each.
    void addUninstallTasks(const QStringList &packages);
    // The selected phone changed or everything is refreshed: running uninstalls, installs and
    // pushes are stopped, every queued one is reported failed once and kept for a retry, queued
    // moves are dropped.
    void abortPhoneTasks();

    // {"packageName":"..","state":1,"flag":6,"versionName":"..","success":1,"errorstr":"0","type":0,"root":0}
    static QStringList operationResultJson(const QString &packageName, int state, int flag,
                                           const QString &versionName, int success, const QString &errorstr,
                                           int type);
    // An Android package name: dot-separated parts of letters, digits and "_", each starting with
    // a letter, at least two parts.
    static bool isAndroidPackageName(const QString &name);
    // A softid that may be part of a file name.
    static bool isSafeSoftId(const QString &softid);

    // --- what tests and the task list look at ---------------------------------------------------
    QStringList appKeys() const { return appTaskKeys; }
    QStringList pictureKeys() const { return picTaskKeys; }
    QList<STUDOWNLOAD> waitingAppDownloads() const { return waitingDownloads; }
    int runningAppDownloads() const { return downloadThreads.size(); }
    int runningPictureDownloads() const { return picDownloadThreads.size(); }
    QList<SetupItem> installQueue() const { return setupQueue; }
    QList<SetupItem> failedInstallList() const { return failedInstalls; }
    QStringList installing() const { return installingFile; }
    int runningUnpacks() const { return unpackThreads.size(); }
    QStringList uninstallQueue() const { return queuedUninstalls; }
    QStringList failedUninstallList() const { return failedUninstalls; }
    QStringList pushQueue() const { return queuedPushFiles; }
    QList<FailedPush> failedPushList() const { return failedPushes; }
    int runningUninstalls() const { return uninstallThreads.size(); }
    int runningPushes() const { return pushThreads.size(); }

signals:
    void signalTaskStatus(STUDOWNLOAD task);
    void signalTaskProcess(QString key, int percent, QString currentSize, QString totalSize);
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalRefreshSoftList(int kind, QString packageName);
    void signalDeleteDownload(STUDOWNLOAD task, bool removeFile);
    void signalDeletePicDownload(STUDOWNLOAD task, bool removeFile);
    // A request for the dispatcher: the WLAN install (30094) of a file.
    void signalRequestData(int code, QStringList args);

public slots:
    void slotDelTask(QList<STUDOWNLOAD> tasks, bool removeFiles);
    void slotRetry(STUDOWNLOAD task);
    void slotWifiInstallResult(QStringList args, bool ok, QString result);
    // WLAN results: [package name]; [phone path, local file, key].
    void slotWifiUnInstallResult(QStringList args, bool ok, QString result);
    void slotWifiPicPushResult(QStringList args, bool ok, QString result);
    void slotAppUninstallRetry(STUDOWNLOAD task);
    // A failed picture download (26) downloads again; a failed push pushes the file again.
    void slotPicPushRetry(STUDOWNLOAD task);
    // A downloaded picture enters the push queue.
    void slotAddToPicPushList(STUDOWNLOAD task, QString localFile);

    // From the workers.
    void slotDeleteTask(STUDOWNLOAD task);
    void slotDeletePicTask(STUDOWNLOAD task);
    void slotDeleteDownThread(QString packageName, QString key, bool removeFile);
    void slotDeletePicDownThread(QString key, bool removeFile);
    void slotAddToSetupList(STUDOWNLOAD task, QString localFile, int kind, STUDECOMPRESSION dec, bool unpacked);
    void slotSetupReturn(STUDOWNLOAD task, QString localFile, QString result, int kind, STUDECOMPRESSION dec,
                         bool unpacked);
    void slotDecompressionReturn(STUDOWNLOAD task, STUDECOMPRESSION dec, QString packageFile, int kind,
                                 QString result);
    void slotUninstallRet(STUDOWNLOAD task, bool ok, QString result);
    void slotPicPushReturn(STUDOWNLOAD task, QString localFile, QString result);

private:
    // The selected phone's adb serial, or its address over the WLAN; empty without a phone.
    static QString selectedPhone();
    // A phone over the WLAN is named by its address, one over USB by its serial.
    static bool overWlan(const QString &phone) { return phone.contains(QLatin1Char('.')); }
    // Lets go of a worker the manager no longer lists: its signals are cut and it is deleted later.
    static void releaseWorker(QObject *worker);
    void restartDownloadTask(const STUDOWNLOAD &task);
    void queueWaiting(QList<STUDOWNLOAD> &queue, const STUDOWNLOAD &task);
    void startAppDownload(const STUDOWNLOAD &task);
    void startPicDownload(const STUDOWNLOAD &task);
    void startSetup(const STUDOWNLOAD &task, const QString &localFile, int kind, const STUDECOMPRESSION &dec,
                    bool unpacked);
    void recordFailedInstall(STUDOWNLOAD task, const QString &localFile, int kind, const STUDECOMPRESSION &dec,
                             bool unpacked);
    void startDecompression(const STUDOWNLOAD &task, const QString &path, int kind);
    bool isUnpacking(const QString &path) const;
    bool isQueuedForSetup(const QString &path) const;
    void dropSetupBookkeeping(const STUDOWNLOAD &task, const QString &localFile);
    void dropUnpackWorker(const QString &packageFile);
    void sendWifiInstall(const STUDOWNLOAD &task, const QString &localFile, int kind);
    void reportCopy(const STUDOWNLOAD &task, int status);
    void slotAppDelete(const STUDOWNLOAD &task, bool removeFiles);
    void slotPicDelete(const STUDOWNLOAD &task, bool removeFiles);
    void slotAppUninstallDelete(const STUDOWNLOAD &task, bool removeFiles);
    static void removeDirectoryTree(const QString &folder);
    static void removeDownloadedFile(bool isPicture, const QString &name, bool isPackage);
    void startUninstall(const STUDOWNLOAD &task);
    void recordFailedUninstall(const STUDOWNLOAD &task);
    void dropUninstallBookkeeping(const QString &packageName);
    void startPicPush(const STUDOWNLOAD &task, const QString &localFile);
    void recordFailedPush(const STUDOWNLOAD &task, const QString &localFile);
    void dropPushBookkeeping(const QString &key, const QString &localFile);

    TaskWorkerFactory m_workers;

    // The worker of each kind started last.
    DownloadWorker *appDownload = nullptr;
    PicDownloadWorker *picDownload = nullptr;
    SetupWorker *appSetup = nullptr;
    RecordDownLoadInfo *downloadCounter = nullptr;   // owned
    UnpackWorker *decompression = nullptr;

    QStringList appTaskKeys;
    QList<STUDOWNLOAD> waitingDownloads;
    QList<SetupItem> setupQueue;
    QStringList queuedPushFiles;
    QStringList installingFile;
    QStringList pushingFile;
    QList<STUDOWNLOAD> setupTasks;
    QList<STUDOWNLOAD> pushTasks;
    QList<STUDOWNLOAD> uninstallTasks;
    QList<DownloadWorker *> downloadThreads;
    QList<PicDownloadWorker *> picDownloadThreads;
    QStringList queuedUninstalls;
    QStringList uninstallingPackage;
    QList<SetupItem> failedInstalls;
    QList<FailedPush> failedPushes;
    QStringList failedUninstalls;
    QStringList picTaskKeys;
    QList<STUDOWNLOAD> waitingPicDownloads;
    QList<SetupWorker *> setupThreads;
    QList<UnpackWorker *> unpackThreads;
    int localMarketKind = 1;
    int nextLocalId = 1;
    QList<STUAPPMOVE> queuedMoves;
    QList<STUAPPMOVE> runningMoves;
    QList<UninstallWorker *> uninstallThreads;
    QList<PushWorker *> pushThreads;

    // --- app moves -------------------------------------------------------------------------------
public:
    // Queues the moves (only while the phone has an SD card; over the WLAN only on a rooted
    // phone), skipping apps already queued or with an install or uninstall task, marks their rows
    // and starts the first. One move runs at a time.
    void addAppMoveTasks(QList<STUAPPMOVE> moves);
    // Takes the package's queued move back: its row shows it at its place again.
    void cancelAppMove(const QString &packageName);
    // A phone change: the running USB move's adb is killed, a WLAN move's connection aborted, and
    // the queue forgotten; nothing of them is reported to the manager any more.
    void abortAppMoves();
    QList<STUAPPMOVE> appMovesWaiting() const { return queuedMoves; }
    QList<STUAPPMOVE> appMovesRunning() const { return runningMoves; }

public slots:
    void slotAppMoveRet(STUAPPMOVE move);

private:
    void startAppMove(const STUAPPMOVE &move);
    void removeAppMoves(const QString &packageName);
    void countQueuedMoves();

    QList<UsbAppMove *> usbMoveThreads;
    QList<WifiAppMove *> wifiMoveThreads;
};
