// The FTP client of the phone agent's file server: logs in, lists the folders below "/sdcard" into
// a tree of DIRNODE records, copies files both ways and deletes, creates and renames entries.
// Each client runs one worker thread that works through a queue of operations on one reused
// control connection; every result comes back to the client's thread as a signal.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One entry of the phone's file tree, owned by its parent's child list (the root by the client).
struct DIRNODE
{
    QString name;         // the entry's full path once the tree has placed it, else its name
    QString displayName;  // the name as listed
    QString sizeText;     // ftpSizeText of the size
    QString kindText;     // "Folder" or "File"
    QString modified;     // "yyyy-MM-dd hh:mm"
    QList<DIRNODE *> children;
    DIRNODE *parent = nullptr;
    bool listed = false;  // true for a file, and for a folder once its listing has finished
    bool isFolder = false;

    DIRNODE() = default;
    DIRNODE(const DIRNODE &) = delete;
    DIRNODE &operator=(const DIRNODE &) = delete;
    ~DIRNODE();
    // Deletes the children and marks the folder unlisted.
    void dropChildren();
};

// "1023B", "1.00KB", "1024.00MB", "3.00GB".
QString ftpSizeText(qint64 bytes);
// "yyyy-MM-dd hh:mm", as the tree shows modified times.
QString ftpTimeText(const QDateTime &time);
// Paths travel as UTF-8 on the wire.
QByteArray toFtpName(const QString &name);
QString fromFtpName(const QByteArray &name);
// True when the path can be sent in one FTP command (no CR, LF or NUL would end it early).
bool isSendableFtpPath(const QString &path);

// One line of a Unix "ls -l" listing, as FTP servers answer LIST:
//   drwxr-xr-x   2 owner group     4096 Mar 03 14:07 DCIM
//   -rw-r--r--   1 owner group   123456 Nov 30  2019 my song.mp3
//   lrwxrwxrwx   1 owner group       11 Jan 01 00:00 link -> target
struct FtpListEntry
{
    QString name;
    qint64 size = 0;
    QDateTime modified;
    bool isFolder = false;
    bool isLink = false;
};
// False for lines that name no entry ("total 12", ".", "..", garbage). now anchors dates without
// a year: such a date lies in the last twelve months.
bool parseFtpListLine(const QByteArray &line, FtpListEntry *entry,
                      const QDateTime &now = QDateTime::currentDateTimeUtc());

class Mftp : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 defaultPort = 2121;

    // The agent's server at agentHost() and the configured login unless given.
    explicit Mftp(QObject *parent = nullptr);
    ~Mftp() override;

    void setServer(const QString &host, quint16 port);
    void setLogin(const QString &user, const QString &password);
    // Seconds to connect, and seconds a transfer may go without data before it fails.
    void setTimeouts(int connectSeconds, int stallSeconds);

    void connectToServer();
    // Only logs in (no listing): signalLoggedIn, or signalFtpError.
    void checkLogin();
    // Drops the queue, the node tree and the connection, and logs in again.
    void reconnect();
    void listFolder(const QString &path);
    void listNode(DIRNODE *node);
    // The local file is named after the remote one unless localName is given.
    void download(const QString &remotePath, const QString &localFolder, const QString &localName = QString());
    void upload(const QString &remoteFolder, const QString &localPath);
    void removeFile(const QString &path);
    void removeFolder(const QString &path);
    void makeFolder(const QString &path);
    void renameEntry(const QString &oldPath, const QString &newPath);
    // Stops the running transfer; it ends through signalFtpError with an empty reason.
    void cancel();

    void listNextFolder();
    void listCurrentPath();

    DIRNODE *rootNode() const { return m_root.get(); }
    DIRNODE *listingNode() const { return m_listing; }

signals:
    void signalDirCompleted(DIRNODE *node);
    void signalRefurshFtpList();
    void signalGetFileSuccess();
    void signalPutFileSuccess();
    void signalRmFileSuccess();
    void signalRmDirSuccess();
    void signalReNameSuccess();
    void signalMkDirSuccess();
    // What failed and why; empty after a cancel.
    void signalFtpError(const QString &reason);
    void signalFTPprogress(const QStringList &doneAndTotal);
    void signalLoggedIn();

private:
    class Worker;
    enum class Op { Login, List, Get, Put, Remove, RmDir, Rename, MkDir, Check };
    struct Outcome
    {
        bool ok = false;
        bool cancelled = false;
        QString reason;
        QList<FtpListEntry> entries;
    };

    void enqueue(Op op, const std::function<Outcome(Worker &)> &work, DIRNODE *node = nullptr);
    void finish(Op op, quint64 generation, DIRNODE *node, const Outcome &outcome);
    void addEntries(DIRNODE *node, const QList<FtpListEntry> &entries);
    void enqueueQuote(Op op, const QString &failText, const QList<QByteArray> &commands);
    bool holds(const DIRNODE *node) const;

    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<DIRNODE> m_root;
    DIRNODE *m_listing = nullptr;
    quint64 m_generation = 0;
};
