#include "agent/request/aptransfers.h"

#include "agent/request/tamanager.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/filehelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>
#include <mutex>

using namespace CommandCode;

namespace {

QByteArray bytesOf(const QString &constant)
{
    return constant.toLatin1();
}

const QByteArray &currentMarker()
{
    static const QByteArray marker("{\"current\":");
    return marker;
}

const QByteArray &endReportMarker()
{
    static const QByteArray marker("{\"current\":-1}");
    return marker;
}

// Whether the bytes hold a "$": memchr runs at memory speed, a byte loop does not, and a received
// file is looked at whole.
bool hasDollar(const QByteArray &bytes)
{
    return std::memchr(bytes.constData(), '$', size_t(bytes.size())) != nullptr;
}

bool onlyDoneMarkers(const QByteArray &chunk)
{
    return QByteArray(chunk).replace(bytesOf(agentStateDone), QByteArray()).isEmpty();
}

} // namespace

// ---- ChunkWindow

void ChunkWindow::feed(const QByteArray &chunk)
{
    m_window = m_tail + chunk;
    m_newFrom = m_tail.size();
    m_tail = m_window.right(48);
}

bool ChunkWindow::has(const QByteArray &marker) const
{
    return m_window.indexOf(marker, qMax(0, m_newFrom - marker.size() + 1)) >= 0;
}

bool ChunkWindow::hasError() const
{
    return has(bytesOf(agentStateError)) || has(bytesOf(agentErrorPrefix));
}

// ---- SMS send

APSmsSend::APSmsSend()
    : AgentRequestThread(EventLoop, CarryExtra, NoSteps, true)
{
}

void APSmsSend::emitStep(bool isError)
{
    result().args = request().extra;
    emit signalRecieveMsg(isError, result());
}

void APSmsSend::handleChunk(const QByteArray &chunk)
{
    m_window.feed(chunk);
    if (m_window.has(QByteArrayLiteral("{\"state\":\"ready\"}"))) {
        slotSocketSendData(request().arguments.value(1));
        return;
    }
    if (m_window.has(endReportMarker())) {
        result().reply = chunk;
        emitStep(false);
        slotSocketSendData(agentFinishCmd);
        return;
    }
    if (m_window.has(bytesOf(agentStateDone)) || m_window.has(currentMarker())) {
        result().reply = chunk;
        emitStep(false);
        // Asks again after a pause, in this thread (the socket lives here).
        if (QTcpSocket *s = socket())
            QTimer::singleShot(agentTimeLimits().smsPollMs, s, [this] { slotSocketSendData(agentProgressQueryCmd); });
        return;
    }
    if (m_window.hasError()) {
        result().reply = chunk;
        finish(true, true);
        return;
    }
    result().reply = chunk;
    if (m_window.has(QByteArrayLiteral("}$")) || m_window.has(QByteArrayLiteral("]$")))
        finish(false, true);
}

// ---- Restores

APTransferImport::APTransferImport(TransferKind kind, BackupFileKind fileKind, bool commandInArguments)
    : AgentRequestThread(EventLoop, CarryNothing, NoSteps, commandInArguments)
    , m_kind(kind)
    , m_fileKind(fileKind)
{
}

void APTransferImport::run()
{
    transferRunFlags[m_kind] = true;
    // The file is read and checked before anything goes to the agent: a restore of a missing or
    // damaged file would leave the agent waiting for data, or give it half a backup.
    QFile file(backupFile());
    const bool readable = file.open(QIODevice::ReadOnly);
    m_file = readable ? file.readAll() : QByteArray();
    if (!readable || file.error() != QFileDevice::NoError || !isSoundBackupFile(m_file, m_fileKind)) {
        m_file.clear();
        result().reply = backupFileDamagedReply;
        emit signalRecieveMsg(true, result());
        return;
    }
    m_itemCount = backupRecordCount(m_file, m_fileKind);
    AgentRequestThread::run();
}

void APTransferImport::handleChunk(const QByteArray &chunk)
{
    if (!transferRunFlags[m_kind]) {
        finish(false, false);
        return;
    }
    m_window.feed(chunk);
    if (m_window.hasError()) {
        result().reply = chunk;
        finish(true, true);
        return;
    }
    result().reply = chunk;
    if (m_window.has(bytesOf(agentStateReady))) {
        if (!m_file.isEmpty())
            writeBytes(m_file);
        m_file.clear();
        return;
    }
    if (m_window.has(endReportMarker())) {
        result().reply = "{\"current\":" + QByteArray::number(m_itemCount) + "}$";
        emit signalRecieveMsg(false, result());
        result().reply = chunk;
        finish(false, true);
        return;
    }
    const bool progress = m_window.has(currentMarker());
    if (progress || m_window.has(bytesOf(agentStateDone))) {
        if (progress)
            emit signalRecieveMsg(false, result());
        slotSocketSendData(agentProgressQueryCmd);
    }
}

APSmsImport::APSmsImport()
    : APTransferImport(TransferSmsRestore, BackupFileKind::Messages, true)
{
}

QString APSmsImport::backupFile() const
{
    return request().arguments.value(1);
}

APContactImport::APContactImport()
    : APTransferImport(TransferContactsRestore, BackupFileKind::Contacts, true)
{
}

QString APContactImport::backupFile() const
{
    return request().arguments.value(1);
}

APCallLogsImport::APCallLogsImport()
    : APTransferImport(TransferCallLogsRestore, BackupFileKind::CallLogs, false)
    , m_folder(importFilePath())
{
}

QString APCallLogsImport::backupFile() const
{
    return m_folder + QStringLiteral("/calllog.bak");
}

// ---- Backups

APTransferBackup::APTransferBackup(TransferKind kind, BackupFileKind fileKind, const QString &fileName)
    : AgentRequestThread(EventLoop, CarryNothing)
    , m_kind(kind)
    , m_fileKind(fileKind)
    , m_path(backupPath() + QLatin1Char('/') + fileName)
{
    transferRunFlags[m_kind] = true;
}

void APTransferBackup::run()
{
    // The whole data is held until its "$": it may grow as far as the longest reply taken.
    m_reader = AgentBackupReader(agentTimeLimits().replyMaxBytes);
    AgentRequestThread::run();
}

void APTransferBackup::handleChunk(const QByteArray &chunk)
{
    if (!transferRunFlags[m_kind]) {
        // Cancelled: nothing has been written, nothing is reported.
        finish(false, false);
        return;
    }
    for (const AgentBackupReader::Event &event : m_reader.feed(chunk)) {
        switch (event.step) {
        case AgentBackupReader::Progress:
            result().reply = event.message;
            emit signalRecieveMsg(false, result());
            slotSocketSendData(agentProgressQueryCmd);
            break;
        case AgentBackupReader::EndReport:
            // The end report reaches the screens only once the file is safely written.
            m_endReport = event.message;
            slotSocketSendData(agentFinishCmd);
            break;
        case AgentBackupReader::Data:
            storeData(event.message);
            return;
        case AgentBackupReader::Failed:
            result().reply = event.message;
            finish(true, true);
            return;
        }
    }
}

void APTransferBackup::storeData(const QByteArray &data)
{
    // Data a restore would refuse must not take the place of a backup it would take.
    if (!isSoundBackupFile(data, m_fileKind) || !replaceFileAtomically(m_path, data)) {
        result().reply = QByteArrayLiteral("{\"state\":\"error\"}$");
        finish(true, true);
        return;
    }
    result().reply = m_endReport;
    emit signalRecieveMsg(false, result());
    result().reply = data;
    finish(false, true);
}

APSmsBackup::APSmsBackup()
    : APTransferBackup(TransferSmsBackup, BackupFileKind::Messages, QStringLiteral("msg.bak"))
{
}

APCallLogsBackup::APCallLogsBackup()
    : APTransferBackup(TransferCallLogsBackup, BackupFileKind::CallLogs, QStringLiteral("calllog.bak"))
{
}

// ---- media_backup

APMediaBackup::APMediaBackup()
    : AgentRequestThread(EventLoop, CarryArguments)
{
}

void APMediaBackup::handleChunk(const QByteArray &chunk)
{
    if (result().reply.isEmpty()) {
        // Markers count only before the file's bytes begin: a file may hold any text.
        if (onlyDoneMarkers(chunk)) {
            finish(false, false);
            return;
        }
        if (containsAgentError(chunk)) {
            result().reply = chunk;
            finish(true, true);
            return;
        }
    }
    result().reply += chunk;
    if (result().reply.size() > agentTimeLimits().replyMaxBytes) {
        result().reply.clear();
        finish(true, true);
        return;
    }
    if (hasDollar(chunk))
        finish(false, true);
}

// ---- Uploads

APFileUpload::APFileUpload(int fileArgument, bool refusalIsError)
    : AgentRequestThread(EventLoop, CarryArguments)
    , m_fileArgument(fileArgument)
    , m_refusalIsError(refusalIsError)
{
}

APFileUpload::~APFileUpload()
{
    endUpload();
}

void APFileUpload::run()
{
    AgentRequestThread::run();
    // However the exchange ended, the reading thread stops here, while this thread still runs.
    endUpload();
}

void APFileUpload::handleChunk(const QByteArray &chunk)
{
    m_window.feed(chunk);
    if (onlyDoneMarkers(chunk)) {
        finish(false, false);
        return;
    }
    if (m_window.hasError() || (m_refusalIsError && m_window.has(QByteArrayLiteral("{\"state\":\"0\"}$")))) {
        result().reply = chunk;
        endUpload();
        finish(true, true);
        return;
    }
    if (m_window.has(bytesOf(agentStateReady))) {
        if (!m_uploading)
            startUpload();
        return;
    }
    result().reply += chunk;
    if (m_window.has(bytesOf(agentStateSuccess))) {
        endUpload();
        finish(false, true);
    }
}

void APFileUpload::startUpload()
{
    m_file = new QFile(request().arguments.value(m_fileArgument));
    if (!m_file->open(QIODevice::ReadOnly)) {
        // Nothing can be sent: ending now spares the agent a wait for data that never comes.
        endUpload();
        finish(true, true);
        return;
    }
    m_uploading = true;
    m_bytesLeft = m_file->size();
    m_chunker.reset(new UploadChunker(m_file, m_bytesLeft, m_chunkSize));
    m_wakeUp.reset(new QObject);
    QObject *wakeUp = m_wakeUp.data();
    m_readAhead.reset(new UploadReadAhead(m_chunker.data(), [this, wakeUp] {
        QMetaObject::invokeMethod(wakeUp, [this] { sendNextChunks(); }, Qt::QueuedConnection);
    }));
    if (QTcpSocket *s = socket())
        connect(s, &QIODevice::bytesWritten, s, [this] { sendNextChunks(); });
    sendNextChunks();
}

void APFileUpload::sendNextChunks()
{
    QTcpSocket *s = socket();
    if (!m_uploading || !m_readAhead || !s)
        return;
    // Two chunks in the socket's buffer keep the line busy; the rest waits in the file. When the
    // next piece is not read yet, the reading thread calls again once it is.
    UploadReadAhead::Piece piece;
    while (m_uploading && s->bytesToWrite() < 2 * m_chunkSize && m_readAhead->take(&piece)) {
        switch (piece.step) {
        case UploadChunker::End:
            endUpload();
            writeBytes(QByteArrayLiteral("$"));
            return;
        case UploadChunker::ReadFailed:
            // A read error or a file cut short while it was sent: the agent must not get a final
            // "$" for a file that is not whole.
            endUpload();
            result().reply.clear();
            finish(true, true);
            return;
        case UploadChunker::Chunk:
            m_bytesLeft -= piece.sourceBytes;
            writeStreamed(piece.bytes);
            piece.bytes.clear();
            break;
        }
    }
}

void APFileUpload::endUpload()
{
    m_uploading = false;
    // The reading thread first: it uses the chunker and the file until it has stopped.
    m_readAhead.reset();
    m_wakeUp.reset();
    m_chunker.reset();
    if (m_file) {
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
}

APMediaResume::APMediaResume()
    : APFileUpload(1, false)
{
}

void APMediaResume::updateClientProgress()
{
    sendNextChunks();
}

APAppWifiInstall::APAppWifiInstall()
    : APFileUpload(2, true)
{
}

// ---- uninstallation

APAPPWifiUninstall::APAPPWifiUninstall()
    : AgentRequestThread(EventLoop, CarryArguments)
{
}

void APAPPWifiUninstall::handleChunk(const QByteArray &chunk)
{
    m_window.feed(chunk);
    if (onlyDoneMarkers(chunk)) {
        finish(false, false);
        return;
    }
    if (m_window.hasError()) {
        result().reply = chunk;
        finish(true, true);
        return;
    }
    if (m_window.has(bytesOf(agentStateSuccess))) {
        result().reply = chunk;
        finish(false, true);
    }
}

// ---- Registration

namespace {
template <typename T>
TAManager::ThreadFactory threadOf()
{
    return [] { return static_cast<AgentRequestThread *>(new T); };
}
} // namespace

void registerTransferThreadClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_SMS_SEND, threadOf<APSmsSend>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_SMS_IMPORT, threadOf<APSmsImport>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_CONTACT_IMPORT, threadOf<APContactImport>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_CALLLOGS_IMPORT, threadOf<APCallLogsImport>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_SMS_BACKUP, threadOf<APSmsBackup>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_CALLLOGS_BACKUP, threadOf<APCallLogsBackup>());
        TAManager::registerThreadClass(TRADE_IMAGE_PHOTOEXPORT, threadOf<APMediaBackup>());
        TAManager::registerThreadClass(TRADE_AUDIO_EXPORT, threadOf<APMediaBackup>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, threadOf<APMediaBackup>());
        TAManager::registerThreadClass(TRADE_IMAGE_PHOTOIMPORT, threadOf<APMediaResume>());
        TAManager::registerThreadClass(TRADE_AUDIO_IMPORT, threadOf<APMediaResume>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_WIFI_PIC_PUSH, threadOf<APMediaResume>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_WIFI_INSTALL_APP, threadOf<APAppWifiInstall>());
        TAManager::registerThreadClass(TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP, threadOf<APAPPWifiUninstall>());
    });
}
