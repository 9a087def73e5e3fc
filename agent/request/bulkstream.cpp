#include "agent/request/bulkstream.h"

#include "agent/request/contactphotostream.h"
#include "app/core/commandcode.h"

#include <QList>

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

int CProcessData::process(BulkStreamPeer &, const QByteArray &chunk, STUSKTRES &result)
{
    if (bulkErrorIn(m_window, chunk))
        return BulkFailed;
    result.reply += chunk;
    const bool done = m_window.contains(chunk, doneMarker);
    m_window.advance(chunk);
    if (!done)
        return BulkMore;
    result.reply = joinArrays(result.reply);
    return BulkComplete;
}

QByteArray CProcessData::joinArrays(const QByteArray &reply)
{
    QByteArray text = reply;
    text.replace(doneMarker, "");
    // Escaped text holds no "$" of its own, so every "$" ends one array.
    QList<QByteArray> rows;
    for (const QByteArray &part : text.split('$')) {
        QByteArray array = part.trimmed();
        if (array.startsWith('[') && array.endsWith(']'))
            array = array.mid(1, array.size() - 2).trimmed();
        if (!array.isEmpty())
            rows << array;
    }
    QByteArray joined = "[";
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += rows.at(i);
    }
    return joined + "]$";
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
    for (;;) {
        const int end = m_pending.indexOf('$', m_scanned);
        if (end < 0) {
            m_scanned = m_pending.size();
            return BulkMore;
        }
        const QByteArray piece = m_pending.left(end);
        m_pending.remove(0, end + 1);
        m_scanned = 0;
        // Only a whole piece is a marker: an item whose own bytes end in "done" stays an item.
        if (piece == "done") {
            deliverMissing(peer, result);
            return BulkFinished;
        }
        if (piece + '$' == stateError || piece.startsWith(exceptionError))
            return BulkFailed;
        if (result.args.isEmpty())
            return BulkFailed;   // more items than were asked for: stop at the first unpaired one
        result.reply = piece;
        result.text = result.args.takeFirst();
        peer.deliver(result);
        result.reply.clear();
        result.text.clear();
    }
}

void CProcessItemStream::deliverMissing(BulkStreamPeer &peer, STUSKTRES &result)
{
    while (!result.args.isEmpty()) {
        result.reply.clear();
        result.text = result.args.takeFirst();
        peer.deliver(result);
    }
    result.text.clear();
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
    case CommandCode::TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES: return new CProcessData;
    case CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL: return new CProcessPhotoNail;
    default: return new CDefaultReplyCheck;
    }
}
