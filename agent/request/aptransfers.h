// The request threads of the exchanges that take more than one turn or move a whole file: SMS
// sending, the message and call-log backups, the three restores, the media transfers and the app
// install and removal over the WLAN. Each keeps one connection open for its dialogue and reports
// every step as a result of its code.
#pragma once

#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/backupfiles.h"
#include "agent/request/uploadchunks.h"

#include <QFile>
#include <QScopedPointer>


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
// written as msg.bak or calllog.bak in the backup folder. The agent's bytes are read as messages
// (AgentBackupReader), however the reads cut them; the file replaces an older one only once the
// dialogue has ended complete with sound data.
class APTransferBackup : public AgentRequestThread
{
    Q_OBJECT
protected:
    APTransferBackup(TransferKind kind, BackupFileKind fileKind, const QString &fileName);
    void run() override;
    void handleChunk(const QByteArray &chunk) override;

private:
    void storeData(const QByteArray &data);

    const TransferKind m_kind;
    const BackupFileKind m_fileKind;
    const QString m_path;        // the backup folder when the request went out, and the file name
    AgentBackupReader m_reader;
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
