// The FTP client of the phone agent's file server: logs in, lists the folders below "/sdcard" into
// a tree of DIRNODE records, copies files both ways and deletes, creates and renames entries.
// Each client runs one worker thread that works through a queue of operations on one reused
// control connection; every result comes back to the client's thread as a signal.
#pragma once

#include "media/ftplisting.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
