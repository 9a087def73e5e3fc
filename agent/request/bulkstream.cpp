#include "agent/request/bulkstream.h"

#include "agent/request/contactphotostream.h"
#include "core/commandcode.h"

#include <QList>

#include <cstring>
#include <mutex>

namespace {
const char doneMarker[] = "{\"state\":\"done\"}$";
const char readyMarker[] = "{\"state\":\"ready\"}$";
const char successMarker[] = "{\"state\":\"success\"}";
const char totalMarker[] = "{\"total\":";
const char emptyAppList[] = "{\"total\":0}";
const char iconHeader[] = "{\"packageName\":";
const char stateError[] = "{\"state\":\"error\"}$";
const char exceptionError[] = "{\"error\":\"Exception:";

bool endsAReply(const MarkerWindow &window, const QByteArray &chunk)
{
    return window.contains(chunk, "}$") || window.contains(chunk, "]$");
}
} // namespace

BulkStreamPeer::~BulkStreamPeer() = default;
CProcessSocketData::~CProcessSocketData() = default;

bool MarkerWindow::contains(const QByteArray &chunk, const char *marker) const
{
    const int length = int(qstrlen(marker));
    if (m_tail.isEmpty())
        return chunk.contains(marker);
    const QByteArray text = m_tail + chunk;
    return text.indexOf(marker, qMax(0, m_tail.size() - length + 1)) >= 0;
}

void MarkerWindow::advance(const QByteArray &chunk)
{
    m_tail = (m_tail + chunk).right(32);
}

bool bulkErrorIn(const MarkerWindow &window, const QByteArray &chunk)
{
    return window.contains(chunk, stateError) || window.contains(chunk, exceptionError);
}

int CDefaultReplyCheck::process(BulkStreamPeer &, const QByteArray &chunk, STUSKTRES &result)
{
    if (bulkErrorIn(m_window, chunk))
        return BulkFailed;
    result.reply += chunk;
    const bool complete = endsAReply(m_window, chunk);
    m_window.advance(chunk);
    return complete ? BulkComplete : BulkMore;
}

TablePullSink::~TablePullSink() = default;

namespace {
std::mutex sinkFactoryMutex;
TablePullSinkFactory &sinkFactory()
{
    static TablePullSinkFactory factory;
    return factory;
}

std::unique_ptr<TablePullSink> makeTablePullSink(int code)
{
    std::lock_guard<std::mutex> lock(sinkFactoryMutex);
    return sinkFactory() ? sinkFactory()(code) : nullptr;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

void setTablePullSinkFactory(TablePullSinkFactory factory)
{
    std::lock_guard<std::mutex> lock(sinkFactoryMutex);
    sinkFactory() = std::move(factory);
}

CProcessData::CProcessData(std::unique_ptr<TablePullSink> sink)
    : m_sink(std::move(sink))
{
}

CProcessData::~CProcessData()
{
    abandon();
}

void CProcessData::abandon()
{
    if (m_sink)
        m_sink->abandon();
    m_sink.reset();
}

qint64 CProcessData::heldBytes(const STUSKTRES &result) const
{
    // The arrays are stored as they come, but the pull is one reply: all of it counts.
    return m_received + result.reply.size() + result.data.size();
}

void CProcessData::takePart(char *bytes, size_t length)
{
    // The end marker closes the last part; the rows before it in the same part still count.
    static const size_t markerLength = qstrlen(doneMarker) - 1;   // without its "$"
    if (length >= markerLength && std::memcmp(bytes + length - markerLength, doneMarker, markerLength) == 0)
        length -= markerLength;
    size_t begin = 0;
    while (begin < length && isBlank(bytes[begin]))
        ++begin;
    while (length > begin && isBlank(bytes[length - 1]))
        --length;
    if (begin == length || m_refused || !m_sink)
        return;
    if (!m_sink->addPart(bytes + begin, length - begin))
        m_refused = true;
}

int CProcessData::process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result)
{
    if (bulkErrorIn(m_window, chunk))
        return BulkFailed;
    const bool done = m_window.contains(chunk, doneMarker);
    m_window.advance(chunk);
    m_received += chunk.size();
    const char *at = chunk.constData();
    const char *end = at + chunk.size();
    while (at < end) {
        const char *dollar = static_cast<const char *>(std::memchr(at, '$', size_t(end - at)));
        if (!dollar) {
            m_part.append(at, size_t(end - at));
            break;
        }
        m_part.append(at, size_t(dollar - at));
        takePart(&m_part[0], m_part.size());
        m_part.clear();
        at = dollar + 1;
    }
    if (!done)
        return BulkMore;
    // Whatever followed the end marker in its read belongs to the pull, as the rows before it.
    if (!m_part.empty())
        takePart(&m_part[0], m_part.size());
    m_part.clear();
    m_part.shrink_to_fit();
    result.reply.clear();
    result.streamed = true;
    result.storeResult = m_sink && !m_refused ? m_sink->finish([&peer] { return peer.keepWaiting(); }) : -1;
    m_sink.reset();
    return BulkComplete;
}

int CProcessApp::process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result)
{
    if (bulkErrorIn(m_window, chunk))
        return BulkFailed;
    QByteArray bytes = chunk;
    if (!m_counted) {
        // Each test looks at the new bytes only (with the window's overlap), so a long list sent
        // without a count costs no more than reading it.
        const int oldSize = m_count.size();
        const bool emptyList = m_window.contains(chunk, emptyAppList);
        const bool done = m_window.contains(chunk, doneMarker);
        const bool ended = endsAReply(m_window, chunk);
        m_count += chunk;
        m_window.advance(chunk);
        if (emptyList)
            return BulkFailed;
        if (m_totalAt < 0)
            m_totalAt = m_count.indexOf(totalMarker, qMax(0, oldSize - int(qstrlen(totalMarker)) + 1));
        if (m_totalAt < 0) {
            // An agent that sends the list without a count.
            if (done) {
                result.reply = m_count.replace(doneMarker, "");
                return BulkComplete;
            }
            if (ended) {
                result.reply = m_count;
                return BulkComplete;
            }
            return BulkMore;
        }
        // The go-ahead only once the whole count item is in, so a count cut by a read is not
        // taken for the list.
        const int end = m_count.indexOf('$', qMax(m_totalAt, oldSize));
        if (end < 0)
            return BulkMore;
        m_counted = true;
        peer.write(readyMarker);
        bytes = m_count.mid(end + 1);
        m_count.clear();
        m_window.reset();
        if (bytes.isEmpty())
            return BulkMore;
    }
    const int from = qMax(0, result.reply.size() - 1);
    m_window.advance(bytes);
    result.reply += bytes;
    // The list ends at its first terminator; an end marker after it in the same read is not part of it.
    int end = -1;
    for (const char *terminator : {"]$", "}$"}) {
        const int at = result.reply.indexOf(terminator, from);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    if (result.reply.indexOf(doneMarker, qMax(0, from - 17)) >= 0
        && (end < 0 || result.reply.indexOf(doneMarker, qMax(0, from - 17)) <= end)) {
        result.reply.replace(doneMarker, "");
        return BulkComplete;
    }
    if (end < 0)
        return BulkMore;
    result.reply.truncate(end + 2);
    return BulkComplete;
}

int CProcessAppQuery::process(BulkStreamPeer &, const QByteArray &chunk, STUSKTRES &result)
{
    const bool done = m_window.contains(chunk, doneMarker);
    const bool failed = bulkErrorIn(m_window, chunk);
    m_window.advance(chunk);
    result.reply += chunk;
    if (done) {
        result.reply.replace(doneMarker, "");
        return BulkComplete;
    }
    if (failed)
        return BulkFailed;
    return chunk.contains('$') ? BulkComplete : BulkMore;
}

int CProcessAppIcons::process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result)
{
    if (bulkErrorIn(m_window, chunk))
        return BulkFailed;
    const bool success = m_window.contains(chunk, successMarker);
    m_window.advance(chunk);
    QByteArray bytes = chunk;
    if (!m_inIcon) {
        if (success)
            return BulkFinished;
        // The header: kept whole, up to its "$", before the go-ahead for the icon.
        QByteArray header = result.data + bytes;
        const int at = header.indexOf(iconHeader);
        const int end = at < 0 ? -1 : header.indexOf('$', at);
        if (end < 0) {
            result.data = header;
            m_itemBytes = header.size();
            return BulkMore;
        }
        if (header.mid(at, end - at) == iconHeader) {
            // A header without content: the agent has no icons to give.
            result.data.clear();
            result.reply = successMarker;
            return BulkComplete;
        }
        result.data = header.mid(at, end + 1 - at);
        m_itemBytes = result.data.size();
        m_inIcon = true;
        peer.write(readyMarker);
        bytes = header.mid(end + 1);
        if (bytes.isEmpty())
            return BulkMore;
    } else if (result.reply.isEmpty() && bytes.startsWith(successMarker)) {
        return BulkFinished;
    }
    result.reply += bytes;
    // The icon held so far has no "$" (it would have ended there): only the new bytes can end it.
    if (!bytes.contains('$')) {
        m_itemBytes = result.data.size() + result.reply.size();
        return BulkMore;
    }
    m_inIcon = false;
    m_itemBytes = 0;
    peer.write(readyMarker);
    return BulkItemReady;
}

int CProcessItemStream::process(BulkStreamPeer &peer, const QByteArray &chunk, STUSKTRES &result)
{
    m_pending += chunk;
    // Items are cut at a moving offset and the bytes they used dropped once a chunk: dropping each
    // item off the front would move the rest of a large read once for every item in it.
    int start = 0;
    int outcome = BulkMore;
    for (;;) {
        const int end = m_pending.indexOf('$', qMax(start, m_scanned));
        if (end < 0) {
            m_scanned = m_pending.size();
            break;
        }
        const QByteArray piece = m_pending.mid(start, end - start);
        start = end + 1;
        m_scanned = start;
        // Only a whole piece is a marker: an item whose own bytes end in "done" stays an item.
        if (piece == "done") {
            deliverMissing(peer, result);
            outcome = BulkFinished;
            break;
        }
        // The error reply is the piece with its "$" (compared without copying a photo's bytes).
        if (piece == QByteArray::fromRawData(stateError, int(sizeof stateError) - 2)
            || piece.startsWith(exceptionError)) {
            outcome = BulkFailed;
            break;
        }
        if (result.args.isEmpty()) {
            outcome = BulkFailed;   // more items than were asked for: stop at the first unpaired one
            break;
        }
        result.reply = piece;
        deliverNext(peer, result);
        result.reply.clear();
    }
    m_pending.remove(0, start);
    m_scanned -= start;
    return outcome;
}

void CProcessItemStream::deliverNext(BulkStreamPeer &peer, STUSKTRES &result)
{
    // The item goes out without the arguments still to come: a copy of them in every queued item
    // would cost memory in the square of a batch's size, and take a copy of the list each time.
    QStringList rest = std::move(result.args);
    result.args = QStringList();
    result.text = rest.takeFirst();
    peer.deliver(result);
    result.text.clear();
    result.args = std::move(rest);
}

void CProcessItemStream::deliverMissing(BulkStreamPeer &peer, STUSKTRES &result)
{
    while (!result.args.isEmpty()) {
        result.reply.clear();
        deliverNext(peer, result);
    }
}

bool isItemStreamCode(int code)
{
    return code == CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS
        || code == CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL;
}

CProcessSocketData *createBulkProcessor(int code)
{
    switch (code) {
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY: return new CProcessApp;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME: return new CProcessAppQuery;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS: return new CProcessAppIcons;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS: return new CProcessContactIcons;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTO: return new CProcessContactPhoto;
    case CommandCode::TRADE_PHONE_ANDROID_GET_RAW_CONTACTS:
    case CommandCode::TRADE_PHONE_ANDROID_GET_DATA:
    case CommandCode::TRADE_PHONE_ANDROID_GET_SMS:
    case CommandCode::TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES: return new CProcessData(makeTablePullSink(code));
    case CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL: return new CProcessPhotoNail;
    default: return new CDefaultReplyCheck;
    }
}
