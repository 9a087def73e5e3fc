#include "agent/request/aptransfers.h"

#include "agent/request/tamanager.h"
#include "app/core/commandcode.h"
#include "app/core/constants.h"
#include "app/core/filehelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <QtAlgorithms>

#include <cstring>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace CommandCode;

const char backupFileDamagedReply[] = "damaged";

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

#ifdef __SSE2__
// Bit i set where byte i of the block is "#" or "$".
inline unsigned markerMask(__m128i block)
{
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('#')), _mm_cmpeq_epi8(block, _mm_set1_epi8('$')));
    return unsigned(_mm_movemask_epi8(hits));
}
#endif

// Raw bytes escaped like agent text, without an end: "#" -> "#&", "$" -> "#@", written to `to`,
// which has room for every byte, `spare` markers more and 16 bytes beyond (see below). Returns the
// end of the output, or null when the bytes hold more markers than `spare`.
char *escapeInto(const char *in, int n, char *to, int spare)
{
    int i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, each block stored whole; a marker in it is written over with its
    // pair and the rest of the block stored again one byte further on. Most blocks hold no marker
    // and cost one load and one store; a store may reach 16 bytes past the output, and the last
    // block's second loads stay inside the input.
    for (; i + 32 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        unsigned mask = markerMask(block);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), block);
        int shift = 0;
        while (mask != 0) {
            const int at = int(qCountTrailingZeroBits(mask));
            mask &= mask - 1;
            if (--spare < 0)
                return nullptr;
            to[at + shift] = '#';
            to[at + shift + 1] = in[i + at] == '#' ? '&' : '@';
            ++shift;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at + shift + 1),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + at + 1)));
        }
        to += 16 + shift;
    }
#endif
    for (; i < n; ++i) {
        if (in[i] == '#' || in[i] == '$') {
            if (--spare < 0)
                return nullptr;
            *to++ = '#';
            *to++ = in[i] == '#' ? '&' : '@';
        } else {
            *to++ = in[i];
        }
    }
    return to;
}

// The number of "#" and "$" bytes. Counted in byte lanes, sixteen at a time, and summed every
// 255 blocks, before a lane can overflow (no bit count per block: without the instruction for
// it, that is a library call per sixteen bytes).
int markerCount(const char *in, int n)
{
    int count = 0;
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i dollar = _mm_set1_epi8('$');
    while (i + 16 <= n) {
        __m128i lanes = zero;
        const int stop = qMin(n - 15, i + 255 * 16);
        for (; i < stop; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            // A hit is all ones, -1: subtracting it adds one to the lane.
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(bytes, hash), _mm_cmpeq_epi8(bytes, dollar)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; i < n; ++i)
        count += in[i] == '#' || in[i] == '$';
    return count;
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

QByteArray separatorOf(BackupFileKind kind)
{
    switch (kind) {
    case BackupFileKind::Messages: return QByteArrayLiteral("{\"body\"");
    case BackupFileKind::CallLogs: return QByteArrayLiteral("new");
    case BackupFileKind::Contacts: return QByteArrayLiteral("Begin");
    }
    return QByteArray();
}

bool isBlockSequence(const QByteArray &text)
{
    // "Begin\n" tagged lines "End\n", again and again; nothing outside a block.
    if (text.isEmpty())
        return true;
    if (!text.endsWith('\n'))
        return false;
    bool inBlock = false;
    int from = 0;
    while (from < text.size()) {
        int end = text.indexOf('\n', from);
        QByteArray line = text.mid(from, end - from);
        from = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == "Begin") {
            if (inBlock)
                return false;
            inBlock = true;
        } else if (line == "End") {
            if (!inBlock)
                return false;
            inBlock = false;
        } else if (!inBlock) {
            return false;
        }
    }
    return !inBlock;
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

// ---- Backup files

bool isSoundBackupFile(const QByteArray &bytes, BackupFileKind kind)
{
    if (bytes.isEmpty() || !bytes.endsWith('$') || bytes.count('$') != 1)
        return false;
    for (int i = bytes.indexOf('#'); i >= 0; i = bytes.indexOf('#', i + 2)) {
        const char next = i + 1 < bytes.size() ? bytes.at(i + 1) : '\0';
        if (next != '&' && next != '@')
            return false;
    }
    if (kind == BackupFileKind::Contacts)
        return isBlockSequence(bytes.left(bytes.size() - 1));
    return true;
}

int backupRecordCount(const QByteArray &bytes, BackupFileKind kind)
{
    return bytes.count(separatorOf(kind));
}

bool replaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();   // the temporary file goes with the QSaveFile
        return false;
    }
    return file.commit();
}

// ---- Upload chunks

UploadChunker::UploadChunker(QIODevice *source, qint64 size, qint64 chunkSize)
    : m_source(source)
    , m_bytesLeft(size)
    , m_chunkSize(chunkSize)
{
}

UploadChunker::Step UploadChunker::next(QByteArray *escaped, qint64 *sourceBytes)
{
    const qint64 wanted = qMin(m_bytesLeft, m_chunkSize);
    if (wanted <= 0)
        return End;
    // Read into a buffer kept from chunk to chunk; only the escaped copy, which the socket keeps
    // until it is written, is new each time.
    m_raw.resize(int(wanted));
    if (m_source->read(m_raw.data(), wanted) != wanted)
        return ReadFailed;
    m_bytesLeft -= wanted;
    *sourceBytes = wanted;
    // Escaped in one pass, into room for the bytes, a few markers more (bytes at random hold one
    // in 128) and the 16 bytes the escaping may write past its end; a piece with more markers than
    // that is counted and escaped again.
    const int n = int(wanted);
    int spare = n / 32 + 64;
    *escaped = QByteArray(n + spare + 16, Qt::Uninitialized);
    char *end = escapeInto(m_raw.constData(), n, escaped->data(), spare);
    if (!end) {
        spare = markerCount(m_raw.constData(), n);
        *escaped = QByteArray(n + spare + 16, Qt::Uninitialized);
        end = escapeInto(m_raw.constData(), n, escaped->data(), spare);
    }
    escaped->resize(int(end - escaped->constData()));
    return Chunk;
}

// ---- Reading ahead

UploadReadAhead::UploadReadAhead(UploadChunker *chunker, std::function<void()> ready, int depth)
    : m_chunker(chunker)
    , m_ready(std::move(ready))
    , m_depth(size_t(qMax(1, depth)))
    , m_thread([this] { readPieces(); })
{
}

UploadReadAhead::~UploadReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_one();
    m_thread.join();
}

bool UploadReadAhead::take(Piece *piece)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pieces.empty()) {
            m_starved = true;
            return false;
        }
        *piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        if (!m_full || m_pieces.size() > m_depth / 2)
            return true;
        m_full = false;
    }
    m_room.notify_one();
    return true;
}

void UploadReadAhead::readPieces()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_pieces.size() >= m_depth) {
                m_full = true;
                m_room.wait(lock, [this] { return m_stop || !m_full; });
            }
            if (m_stop)
                return;
        }
        Piece piece;
        piece.step = m_chunker->next(&piece.bytes, &piece.sourceBytes);
        const bool last = piece.step != UploadChunker::Chunk;
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pieces.push_back(std::move(piece));
            wake = m_starved;
            m_starved = false;
        }
        if (wake)
            m_ready();
        if (last)
            return;
    }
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

APTransferBackup::APTransferBackup(TransferKind kind, const QString &fileName)
    : AgentRequestThread(EventLoop, CarryNothing)
    , m_kind(kind)
    , m_path(backupPath() + QLatin1Char('/') + fileName)
{
    transferRunFlags[m_kind] = true;
}

void APTransferBackup::handleChunk(const QByteArray &chunk)
{
    if (!transferRunFlags[m_kind]) {
        // Cancelled: nothing has been written, nothing is reported.
        finish(false, false);
        return;
    }
    m_window.feed(chunk);
    if (!m_receivingData || result().reply.isEmpty()) {
        if (m_window.hasError()) {
            result().reply = chunk;
            finish(true, true);
            return;
        }
    }
    if (!m_receivingData) {
        const bool endReport = m_window.has(endReportMarker());
        if (m_window.has(QByteArrayLiteral("{\"total\":")) || (!endReport && m_window.has(currentMarker()))) {
            result().reply = chunk;
            emit signalRecieveMsg(false, result());
            slotSocketSendData(agentProgressQueryCmd);
            return;
        }
        if (endReport) {
            // The end report reaches the screens only once the file is safely written.
            m_endReport = chunk;
            m_receivingData = true;
            result().reply.clear();
            slotSocketSendData(agentFinishCmd);
            return;
        }
    }
    m_receivingData = true;
    result().reply += chunk;
    if (!hasDollar(chunk))
        return;
    if (!replaceFileAtomically(m_path, result().reply)) {
        result().reply = QByteArrayLiteral("{\"state\":\"error\"}$");
        finish(true, true);
        return;
    }
    if (!m_endReport.isEmpty()) {
        const QByteArray data = result().reply;
        result().reply = m_endReport;
        emit signalRecieveMsg(false, result());
        result().reply = data;
    }
    finish(false, true);
}

APSmsBackup::APSmsBackup()
    : APTransferBackup(TransferSmsBackup, QStringLiteral("msg.bak"))
{
}

APCallLogsBackup::APCallLogsBackup()
    : APTransferBackup(TransferCallLogsBackup, QStringLiteral("calllog.bak"))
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
