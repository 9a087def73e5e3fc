// The request threads of the exchanges that take more than one turn or move a whole file: SMS
// sending, the message and call-log backups, the three restores, the media transfers and the app
// install and removal over the WLAN. Each keeps one connection open for its dialogue and reports
// every step as a result of its code.
#pragma once

#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"

#include <QFile>
#include <QScopedPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Tests whether an agent marker ends in the newest chunk. The chunk is joined to the last bytes of
// the one before, so a marker that a read cut in two is found too, and a marker that lay wholly in
// an earlier chunk is never found again.
class ChunkWindow
{
public:
    void feed(const QByteArray &chunk);
    bool has(const QByteArray &marker) const;
    bool hasError() const;   // the agent's error reply or the start of its exception reply

private:
    QByteArray m_window;
    int m_newFrom = 0;
    QByteArray m_tail;
};

// The reply text a restore's result carries when its backup file is missing, unreadable or damaged:
// nothing went to the agent.
extern const char backupFileDamagedReply[];

// What a restore checks before its command goes out: one final "$" and no other, every "#" the
// start of "#&" or "#@", and, for contacts, nothing but "Begin" ... "End" blocks.
enum class BackupFileKind { Messages, CallLogs, Contacts };
bool isSoundBackupFile(const QByteArray &bytes, BackupFileKind kind);
// The records a backup file holds: the count of its separator ({"body" for messages, "new" for
// call logs, "Begin" for contacts).
int backupRecordCount(const QByteArray &bytes, BackupFileKind kind);

// Writes the bytes as the file, all or nothing: into a temporary file in the same folder, flushed,
// then renamed over the name (owner-only). A file already there stays as it was unless the new
// one is complete. False when anything failed; no temporary file is left behind.
bool replaceFileAtomically(const QString &path, const QByteArray &bytes);

// The upload's send loop over any readable device: the next piece of at most chunkSize source
// bytes, escaped ("#" -> "#&", then "$" -> "#@"), until the size given at the start has gone.
class UploadChunker
{
public:
    enum Step { Chunk, End, ReadFailed };
    UploadChunker(QIODevice *source, qint64 size, qint64 chunkSize);
    // Chunk: *escaped holds the next piece, *sourceBytes its length before escaping. End: the whole
    // size has been read ("$" goes next). ReadFailed: the device failed or ended early.
    Step next(QByteArray *escaped, qint64 *sourceBytes);
    qint64 bytesLeft() const { return m_bytesLeft; }

private:
    QIODevice *m_source;
    qint64 m_bytesLeft;
    qint64 m_chunkSize;
    QByteArray m_raw;   // the latest piece as read
};

// The upload's pieces read and escaped on a thread of their own, at most `depth` ahead of the
// socket, so the file's next pieces are ready while the socket writes the last. A full queue is
// topped up again once half of it went, so the two threads wake each other seldom (a wake-up
// costs more than a piece's escaping on a busy or virtual machine). `ready` is called (on the
// reading thread) when a piece comes after take() found none.
class UploadReadAhead
{
public:
    struct Piece
    {
        UploadChunker::Step step = UploadChunker::End;
        QByteArray bytes;
        qint64 sourceBytes = 0;
    };
    UploadReadAhead(UploadChunker *chunker, std::function<void()> ready, int depth = 8);
    ~UploadReadAhead();   // stops reading and waits for the thread
    // The next piece in order; false when none is ready yet. After End or ReadFailed, nothing more.
    bool take(Piece *piece);

private:
    void readPieces();

    UploadChunker *const m_chunker;
    const std::function<void()> m_ready;
    const size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<Piece> m_pieces;
    bool m_stop = false;
    bool m_starved = false;
    bool m_full = false;   // the reader waits until half the queue went
    std::thread m_thread;
};

// "sms_send": the message goes once the agent is ready (again for every ready); progress is polled.
class APSmsSend : public AgentRequestThread
{
    Q_OBJECT
public:
    APSmsSend();

protected:
    void handleChunk(const QByteArray &chunk) override;

private:
    void emitStep(bool isError);
    ChunkWindow m_window;
};

// The three restores: the backup file goes once the agent is ready; progress is polled until the end.
class APTransferImport : public AgentRequestThread
{
    Q_OBJECT
protected:
    APTransferImport(TransferKind kind, BackupFileKind fileKind, bool commandInArguments);
    void run() override;
    void handleChunk(const QByteArray &chunk) override;
    virtual QString backupFile() const = 0;

private:
    const TransferKind m_kind;
    const BackupFileKind m_fileKind;
    ChunkWindow m_window;
    QByteArray m_file;   // read and checked before the command went out
    qint32 m_itemCount = 0;
};

class APSmsImport : public APTransferImport
{
    Q_OBJECT
public:
    APSmsImport();

protected:
    QString backupFile() const override;
};

class APContactImport : public APTransferImport
{
    Q_OBJECT
public:
    APContactImport();

protected:
    QString backupFile() const override;
};

class APCallLogsImport : public APTransferImport
{
    Q_OBJECT
public:
    APCallLogsImport();

protected:
    QString backupFile() const override;

private:
    const QString m_folder;   // the restore folder when the request went out
};

// The two agent backups: progress is polled until the end report, then the data is asked for and
// written as msg.bak or calllog.bak in the backup folder.
class APTransferBackup : public AgentRequestThread
{
    Q_OBJECT
protected:
    APTransferBackup(TransferKind kind, const QString &fileName);
    void handleChunk(const QByteArray &chunk) override;

private:
    const TransferKind m_kind;
    const QString m_path;        // the backup folder when the request went out, and the file name
    ChunkWindow m_window;
    bool m_receivingData = false;
    QByteArray m_endReport;      // the agent's end report, passed on once the file is written
};

class APSmsBackup : public APTransferBackup
{
    Q_OBJECT
public:
    APSmsBackup();
};

class APCallLogsBackup : public APTransferBackup
{
    Q_OBJECT
public:
    APCallLogsBackup();
};

// "media_backup": the file's escaped bytes, ended by "$".
class APMediaBackup : public AgentRequestThread
{
    Q_OBJECT
public:
    APMediaBackup();

protected:
    void handleChunk(const QByteArray &chunk) override;
};

// The two uploads: once the agent is ready, the local file goes out escaped in chunks of at most
// 102400 source bytes, read ahead on a thread of their own and each written once the socket holds
// less than two, then "$".
class APFileUpload : public AgentRequestThread
{
    Q_OBJECT
public:
    static constexpr qint64 chunkBytes = 102400;
    ~APFileUpload() override;

protected:
    APFileUpload(int fileArgument, bool refusalIsError);
    void handleChunk(const QByteArray &chunk) override;
    void sendNextChunks();

    QFile *m_file = nullptr;
    qint64 m_bytesLeft = 0;
    qint64 m_chunkSize = chunkBytes;

private:
    void run() override;
    void startUpload();
    void endUpload();

    QScopedPointer<UploadChunker> m_chunker;
    QScopedPointer<QObject> m_wakeUp;   // in this thread: where a ready piece restarts the send loop
    QScopedPointer<UploadReadAhead> m_readAhead;
    const int m_fileArgument;
    const bool m_refusalIsError;
    ChunkWindow m_window;
    bool m_uploading = false;
};

class APMediaResume : public APFileUpload
{
    Q_OBJECT
public:
    APMediaResume();

public slots:
    void updateClientProgress();
};

class APAppWifiInstall : public APFileUpload
{
    Q_OBJECT
public:
    APAppWifiInstall();
};

// "uninstallation": the agent's success or error marker ends it.
class APAPPWifiUninstall : public AgentRequestThread
{
    Q_OBJECT
public:
    APAPPWifiUninstall();

protected:
    void handleChunk(const QByteArray &chunk) override;

private:
    ChunkWindow m_window;
};

// Adds the thread classes of these exchanges to the request manager (once; later calls do nothing).
void registerTransferThreadClasses();
