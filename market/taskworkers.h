// The workers of the task manager: one object per job, living in the GUI thread and driven by its
// event loop (network replies, child processes, timers), so nothing blocks and nothing needs a lock.
// The manager sees them through the small interfaces below, which tests fill with fake workers.
#pragma once

#include "core/sessionrecords.h"
#include "platform/limitedprocess.h"

#include <QList>
#include <QMetaType>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QUrl>

class QFile;

// One data file of a data package: its name in the package, where it was unpacked, and where it
// goes on the phone (an absolute phone path).
struct STUDATAITEM
{
    QString name;
    QString localPath;
    QString destination;
};

// An unpacked data package: the unpack folder, the .apk inside it and the data files in manifest
// order.
struct STUDECOMPRESSION
{
    QString unpackDir;
    QString apkPath;
    QList<STUDATAITEM> dataItems;
    QString refusal;   // why a package was not unpacked, for the user; empty otherwise
};

Q_DECLARE_METATYPE(STUDATAITEM)
Q_DECLARE_METATYPE(STUDECOMPRESSION)

// How long a job may go without progress before it fails: a stalled download, a hung adb or
// unzip. Tests shorten them.
struct TaskTimeouts
{
    int downloadStallMs = 60 * 1000;
    int installMs = 10 * 60 * 1000;
    int pushMs = 10 * 60 * 1000;
    int unzipMs = 5 * 60 * 1000;
    int uninstallMs = 2 * 60 * 1000;
};
TaskTimeouts &taskTimeouts();

// How large a data package may grow once unpacked: all its files together, so each one too.
struct UnpackLimits
{
    qint64 maxBytes = qint64(4096) << 20;
};
UnpackLimits &unpackLimits();

// Reads the task limits of [SYSTEM] <SETTING>: DLSTALLSECS (a download without a byte),
// ADBJOBSECS (an install, an app move or a file push over adb) and TPKMAXMB (a data package
// unpacked).
// Keys missing or out of range keep what is set.
void loadTaskLimits();

// The key of an app or picture task: the market kind in decimal followed by the softid.
QString taskKey(const STUDOWNLOAD &task);

// --- downlist.txt: interrupted downloads, remembered so that a retry resumes them -------------
//
// One UTF-8 line per download, ten fields joined by "--- \tvellumar\t---", ended by a line feed:
//   key, softid, iconurl, appurl, appname, total bytes, packagename, version, market kind, isbig 0/1
//   (a picture's isbig is always 0)
//   2000345--- \tvellumar\t---345--- \tvellumar\t---http://i/1.png--- ... ---5242880--- ... ---0\n
// Values lose their line breaks and any separator they hold, so a line always reads back whole.

// SYSINFO DOWNLOADDIR + "/downlist.txt"
QString downListPath();
// The line of a task with its announced total.
QString downListLine(const STUDOWNLOAD &task, qint64 total);
// Adds the task's line unless a line of its key is there. False when the file cannot be written.
bool appendDownListLine(const QString &path, const STUDOWNLOAD &task, qint64 total);
// Removes every line of the key; true when one was there.
bool removeDownListLine(const QString &path, const QString &key);
// The recorded total of the key, empty when there is no line of it.
QString downListTotalSize(const QString &path, const QString &key);

// --- what the manager sees of its workers ---------------------------------------------------------

// An app download. Reports 23 when the file is being written, progress, then 24 and signalSetup,
// or 26; ends with signalDeleteDownThread; cancelled (25) through slotGetAppId.
class DownloadWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setDownloadTask(const STUDOWNLOAD &task) = 0;
    virtual void start() = 0;
    virtual STUDOWNLOAD task() const = 0;

signals:
    void signalDowningStatus(STUDOWNLOAD task);
    void signalDownStatus(STUDOWNLOAD task);
    void signalDownProcess(QString key, int percent, QString currentSize, QString totalSize);
    void signalSetup(STUDOWNLOAD task, QString file, int kind, STUDECOMPRESSION dec, bool unpacked);
    void signalDeleteDownThread(QString packageName, QString key, bool removeFile);

public slots:
    // The manager's broadcast: the worker whose key the task has cancels itself.
    virtual void slotGetAppId(STUDOWNLOAD task, bool removeFile) = 0;
};

// A picture download: the same road, ending in the picture-push queue.
class PicDownloadWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setTask(const STUDOWNLOAD &task) = 0;
    virtual void start() = 0;
    virtual STUDOWNLOAD task() const = 0;

signals:
    void signalDowningStatus(STUDOWNLOAD task);
    void signalDownStatus(STUDOWNLOAD task);
    void signalDownProcess(QString key, int percent, QString currentSize, QString totalSize);
    void signalPicPush(STUDOWNLOAD task, QString file);
    void signalDeleteDownThread(QString key, bool removeFile);

public slots:
    virtual void slotGetAppId(STUDOWNLOAD task, bool removeFile) = 0;
};

// One USB install: 31 when set, 32 when the command starts, then signalSetupReturn with 33 or 35
// and the reason "0".."5".
class SetupWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setSetupTask(const STUDOWNLOAD &task, const QString &file, const QString &serial, int kind,
                              const STUDECOMPRESSION &dec, bool unpacked) = 0;
    virtual void start() = 0;

signals:
    void signalSetupStatus(STUDOWNLOAD task);
    void signalSetupReturn(STUDOWNLOAD task, QString file, QString reason, int kind, STUDECOMPRESSION dec,
                           bool unpacked);
};

// Unpacks one data package; signalDecompressionReturn once, with "0" or "1".
class UnpackWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setDecompressionTask(const STUDOWNLOAD &task, const QString &tpkPath, int kind) = 0;
    virtual void start() = 0;
    virtual QString packagePath() const = 0;

signals:
    void signalDecompressionReturn(STUDOWNLOAD task, STUDECOMPRESSION dec, QString tpkPath, int kind,
                                   QString result);
};

// One USB uninstall: 43 when set, 44 when the command starts, then signalUninstallRet once with
// 45 or 42 and the reason "0" or "5".
class UninstallWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setUninstallTask(const STUDOWNLOAD &task, const QString &serial) = 0;
    virtual void start() = 0;
    // Ends the job at once (the adb client is killed); nothing more is reported.
    virtual void abort() = 0;

signals:
    void signalUninstallStatus(STUDOWNLOAD task);
    void signalUninstallRet(STUDOWNLOAD task, bool ok, QString reason);
};

// One picture pushed into the phone's camera folder over USB: 31 when set, 32 when the command
// starts, then signalPicPushReturn once with 33 or 35 and the reason "0" or "5".
class PushWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setTask(const STUDOWNLOAD &task, const QString &localFile, const QString &serial) = 0;
    virtual void start() = 0;
    // Ends the job at once (the adb client is killed); nothing more is reported.
    virtual void abort() = 0;

signals:
    void signalPicPushStatus(STUDOWNLOAD task);
    void signalPicPushReturn(STUDOWNLOAD task, QString localFile, QString reason);
};

// --- the real workers -----------------------------------------------------------------------------

// Downloads one app file (.apk, or .tpk for a data package) into the app download folder as
// <packagename>_<key>.apk|.tpk, resuming a download that failed before. The file is taken only
// when the server answered 200 (a fresh file), or 206 from where the file ends, and sent every
// byte it announced; anything else ends in 26 and a downlist.txt line.
class AppDownload : public DownloadWorker
{
    Q_OBJECT
public:
    explicit AppDownload(QObject *parent = nullptr);
    ~AppDownload() override;

    void setDownloadTask(const STUDOWNLOAD &task) override;
    void start() override;
    STUDOWNLOAD task() const override { return m_task; }
    QString filePath() const { return m_downloadDir + m_fileName; }
    // Writes into another folder under another name (after setDownloadTask): how the picture
    // downloads use this downloader.
    void setTarget(const QString &folder, const QString &fileName);

public slots:
    void slotGetAppId(STUDOWNLOAD task, bool removeFile) override;
    void cancelDownload(bool removeFile);

private slots:
    void slotDownloadFile();
    void slotCreateConnect();
    void slotHttpReadyRead();
    void slotUpdateDataReadProgress(qint64 received, qint64 announced);
    void slotHttpFinished();
    void slotStalled();

private:
    bool checkReplyStatus();
    // Opens the download file for the good answer; false when it cannot be written.
    bool openFile(QIODevice::OpenMode mode);
    void reportProgress(qint64 have, qint64 total);
    void fail();
    void closeFile();
    void dropReply();

    QUrl m_url;
    QNetworkAccessManager m_manager;
    QNetworkReply *m_reply = nullptr;   // owned; dropped with deleteLater
    QFile *m_file = nullptr;            // owned while open; opened at the first good answer
    bool m_cancelled = false;           // ended: further network events are ignored
    QString m_fileName;
    qint64 m_done = 0;                  // bytes in the file when the current request went out
    QString m_taskKey;
    STUDOWNLOAD m_task;
    int m_lastPercent = -1;
    QString m_downloadDir;              // ends in "/"
    bool m_resuming = false;
    QString m_recordedTotal;
    qint64 m_total = 0;                 // the whole file's size once the server announced it
    bool m_failed = false;
    bool m_statusChecked = false;       // the current reply's status has been judged
    int m_redirects = 0;
    QTimer m_stallTimer;
};

// One adb client call run from the event loop with a time limit, for the workers that act on the
// phone over USB (installs, uninstalls, picture pushes, app moves): a client that cannot start
// ends as crashed, one still running at the limit is killed (warning that the job named what did
// not end in time). The job ends once: finished, or abort(), then nothing more. A call may run
// again after it finished, until it is ended.
class AdbClientCall : public QObject
{
    Q_OBJECT
public:
    explicit AdbClientCall(const char *what, QObject *parent = nullptr);
    ~AdbClientCall() override;

    void run(const QStringList &arguments, int limitMs);
    // Ends the job at once (the adb client is killed); finished is not emitted.
    void abort();
    // Marks the job ended; false when it had ended already.
    bool end();
    bool ended() const { return m_done; }

signals:
    // The client ended; crashed when it crashed, could not start or was killed at the limit.
    void finished(int exitCode, bool crashed, bool timedOut, const QByteArray &out, const QByteArray &err);

private:
    void clientEnded(int exitCode, QProcess::ExitStatus status);

    const char *m_what;
    QString m_adbClient;
    QProcess m_process;
    QTimer m_timer;
    bool m_timedOut = false;
    bool m_done = false;
};

// Installs one app over USB with the adb client and pushes a data package's files after it. A
// client still running when the worker is deleted is killed.
class AppSetup : public SetupWorker
{
    Q_OBJECT
public:
    explicit AppSetup(QObject *parent = nullptr);

    void setSetupTask(const STUDOWNLOAD &task, const QString &file, const QString &serial, int kind,
                      const STUDECOMPRESSION &dec, bool unpacked) override;
    void start() override;

    // The install options for the INSTALLCHOOSE setting ("0" phone memory, "1" SD card, "2" auto).
    static QStringList installOptions(const QString &installChoose, bool phoneHasSd);
    // The reason "0".."5" of an install's output. Success needs a "Success" line (any letter
    // case) and exit code 0; the failure names count from either stream.
    static QString installReason(const QByteArray &out, const QByteArray &err, int exitCode, bool crashed);
    // A push succeeded: exit code 0, adb's "file pushed" line and no "adb: error".
    static bool pushSucceeded(const QByteArray &out, const QByteArray &err, int exitCode, bool crashed);

private slots:
    void slotSetUpApp();
    void slotFinishedSetup(int exitCode, bool crashed, bool timedOut, const QByteArray &out, const QByteArray &err);
    void slotDataPackagePush();
    void slotFinishedPush(int exitCode, bool crashed, bool timedOut, const QByteArray &out, const QByteArray &err);

private:
    void runInstall(const QStringList &options);
    void finish();

    QString m_installChoose;
    QString m_serial;
    STUDOWNLOAD m_task;
    QString m_apkPath;
    QString m_reason;
    int m_attempts = 0;
    STUDECOMPRESSION m_unpacked;
    int m_tag = 0;
    bool m_unpackedDone = false;
    QList<STUDATAITEM> m_pushItems;
    int m_pushIndex = 0;
    AdbClientCall m_installCall{"install"};
    AdbClientCall m_pushCall{"data file push"};
};

// Unpacks a .tpk beside it into "~<name>" with unzip and reads its manifest (an XML file of the
// package's top level, root "tpk"). The package's listing is checked first: its names, and its
// sizes against the cap (unpackLimits) and the free space; while unzip writes, no file may grow
// beyond the largest listed size and the folder beyond the listed total.
//   <tpk><apkName>game.apk</apkName>
//        <data name="obb/main.obb"><destination>/sdcard/Android/obb/com.game/main.obb</destination></data>
//   </tpk>
// Every name must stay inside the unpack folder as a regular file and every destination must be an
// absolute phone path; a package with unsafe, duplicate or linked entries gives "1".
class Decompression : public UnpackWorker
{
    Q_OBJECT
public:
    explicit Decompression(QObject *parent = nullptr);

    void setDecompressionTask(const STUDOWNLOAD &task, const QString &tpkPath, int kind) override;
    void start() override;
    QString packagePath() const override { return m_tpkPath; }
    QString unpackDir() const { return m_unpackDir; }

    // "<folder>/~<name without its last extension>"
    static QString unpackFolderFor(const QString &tpkPath);
    // Empties and removes the folder (links are removed, never followed); true when it existed.
    static bool clearUnpackFolder(const QString &folder);
    // Reads the manifest of an unpacked folder into *dec; "0" or "1".
    static QString readUnpacked(const QString &unpackDir, STUDECOMPRESSION *dec);
    // The entries' expanded sizes from unzip's long listing ("unzip -Zl -T"), one per entry line:
    //   -rw-r--r--  3.0 unx  3145728 bx     3065 defN 20261218.013727 data.bin
    // False when an entry line's size cannot be read.
    static bool readListedSizes(const QByteArray &listing, QList<qint64> *sizes);
    // Why entries of these sizes are not unpacked (a text for the user), or empty when together
    // they stay within maxBytes and freeBytes.
    static QString sizeRefusal(const QList<qint64> &sizes, qint64 maxBytes, qint64 freeBytes);

private slots:
    void slotDecompressionFile();
    void slotListed(int exitCode, QProcess::ExitStatus status);
    void slotSized(int exitCode, QProcess::ExitStatus status);
    void slotFinishDecompressionFile(int exitCode, QProcess::ExitStatus status);
    void slotTimedOut();
    void slotCheckGrowth();

private:
    void runUnzip(const QStringList &arguments, void (Decompression::*then)(int, QProcess::ExitStatus));
    void finish(const STUDECOMPRESSION &dec, const QString &result);
    void refuse(const QString &refusal);

    int m_tag = 0;
    QString m_tpkPath;
    QString m_unpackDir;
    int m_entryCount = 0;      // entries of the package's listing
    qint64 m_listedTotal = 0;  // their expanded sizes together
    FileSizeLimitedProcess m_process;
    QTimer m_growthTimer;
    STUDOWNLOAD m_task;
    bool m_done = false;
    QTimer m_timer;
};

// Removes one app from the phone with "adb -s <serial> uninstall <package>". The package name is
// one argument and must be an Android package name; anything else fails without running adb.
class AppUninstall : public UninstallWorker
{
    Q_OBJECT
public:
    explicit AppUninstall(QObject *parent = nullptr);
    ~AppUninstall() override;

    void setUninstallTask(const STUDOWNLOAD &task, const QString &serial) override;
    void start() override;
    void abort() override;

    // adb prints "Success" on a line of its own and exits with 0; a refusal is a "Failure [...]"
    // line, a missing phone an error on stderr with exit code 1.
    static bool uninstallSucceeded(const QByteArray &out, int exitCode, bool crashed);

private slots:
    void slotUninstallApp();
    void slotFinishedUninstall(int exitCode, bool crashed, bool timedOut, const QByteArray &out,
                               const QByteArray &err);

private:
    void finish(bool ok, const QString &adbText);

    QString m_serial;
    STUDOWNLOAD m_task;
    AdbClientCall m_call{"uninstall"};
};

// Copies one downloaded picture into the phone's "/sdcard/DCIM/" with "adb -s <serial> push"; the
// file keeps its name. Success is adb's "file pushed" line with exit code 0; whatever else adb
// says (on either stream) fails the push and is traced.
class PicPush : public PushWorker
{
    Q_OBJECT
public:
    explicit PicPush(QObject *parent = nullptr);
    ~PicPush() override;

    void setTask(const STUDOWNLOAD &task, const QString &localFile, const QString &serial) override;
    void start() override;
    void abort() override;

    static const QString phoneFolder;   // "/sdcard/DCIM/"

private slots:
    void slotPushPic();
    void slotFinishedPicPush(int exitCode, bool crashed, bool timedOut, const QByteArray &out,
                             const QByteArray &err);

private:
    void finish(bool ok, const QString &adbText);

    QString m_serial;
    STUDOWNLOAD m_task;
    QString m_localFile;
    AdbClientCall m_call{"picture push"};
};
