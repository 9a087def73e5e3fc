#include "agent/request/agentwire.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The markers, spelt here again in plain bytes so this file needs nothing but QtCore.
const QByteArray doneMarker = QByteArrayLiteral("{\"state\":\"done\"}$");
const QByteArray errorMarker = QByteArrayLiteral("{\"state\":\"error\"}$");
const QByteArray errorPrefix = QByteArrayLiteral("{\"error\":\"Exception:");
const QByteArray readyText = QByteArrayLiteral("{\"state\":\"ready\"}");
const QByteArray objectEnd = QByteArrayLiteral("}$");
const QByteArray listEnd = QByteArrayLiteral("]$");
// One less than the longest marker: enough of the previous text to complete any marker.
constexpr int tailLength = 19;

QByteArray withoutDone(QByteArray text)
{
    return text.replace(doneMarker, QByteArray());
}
} // namespace

bool containsAgentError(const QByteArray &text)
{
    return text.contains(errorMarker) || text.contains(errorPrefix);
}

AgentReplyCheck::AgentReplyCheck(bool watchReady, qint64 maxBytes)
    : m_watchReady(watchReady)
    , m_maxBytes(maxBytes)
{
}

void AgentReplyCheck::reset()
{
    m_reply.clear();
    m_tail.clear();
    m_dropDollar = false;
    m_onlyDoneSoFar = true;
}

AgentReplyCheck::Outcome AgentReplyCheck::feed(const QByteArray &newChunk)
{
    QByteArray chunk = newChunk;
    if (m_dropDollar && !chunk.isEmpty()) {
        // The "$" that ends a ready marker read apart from it belongs to the marker.
        m_dropDollar = false;
        if (chunk.startsWith('$'))
            chunk.remove(0, 1);
    }
    if (chunk.isEmpty())
        return More;

    const QByteArray test = withoutDone(m_tail + chunk);

    // Everything the agent has sent on this exchange is end-of-data markers: no result. Only
    // looked at while nothing else has arrived, so a long reply is not scanned again and again.
    if (m_onlyDoneSoFar) {
        const QByteArray soFar = m_reply + chunk;
        const QByteArray rest = withoutDone(soFar);
        if (rest.isEmpty() && soFar.contains(doneMarker)) {
            m_reply = soFar;
            return DoneOnly;
        }
        m_onlyDoneSoFar = doneMarker.startsWith(rest);
    }

    if (containsAgentError(test)) {
        m_reply = chunk;
        return Failed;
    }

    if (m_watchReady && test.contains(readyText)) {
        // The ready chunk is not part of the reply; its "$" may still be on its way.
        m_dropDollar = test.endsWith(readyText);
        m_tail.clear();
        m_onlyDoneSoFar = m_reply.isEmpty() || doneMarker.startsWith(withoutDone(m_reply));
        return Ready;
    }

    m_reply += chunk;
    if (m_maxBytes > 0 && m_reply.size() > m_maxBytes) {
        reset();
        return TooLarge;
    }
    if (test.contains(objectEnd) || test.contains(listEnd))
        return Complete;
    m_tail = test.right(tailLength);
    return More;
}

AgentMessageFramer::AppendResult AgentMessageFramer::append(const QByteArray &bytes, qint64 maxUnframed)
{
    // The buffered text never holds a whole marker (it would have been found), so only a marker
    // ending in the new bytes can be there: it starts at most tailLength bytes before them.
    const int oldSize = m_pending.size();
    const int scanFrom = qMax(0, oldSize - tailLength);
    m_pending += bytes;
    if (m_pending.indexOf(errorMarker, scanFrom) >= 0 || m_pending.indexOf(errorPrefix, scanFrom) >= 0) {
        clear();
        return AgentError;
    }
    const int lastDollar = bytes.lastIndexOf('$');
    if (lastDollar >= 0)
        m_framedEnd = oldSize + lastDollar + 1;
    if (maxUnframed > 0 && m_pending.size() - m_framedEnd > maxUnframed) {
        clear();
        return Overflow;
    }
    return Appended;
}

QList<QByteArray> AgentMessageFramer::takeMessages()
{
    QList<QByteArray> messages;
    int start = 0;
    while (start < m_framedEnd) {
        const int end = m_pending.indexOf('$', start);   // found: m_framedEnd follows a "$"
        if (end > start)
            messages.append(m_pending.mid(start, end - start + 1));
        start = end + 1;
    }
    m_pending.remove(0, m_framedEnd);
    m_framedEnd = 0;
    return messages;
}

AgentBackupReader::AgentBackupReader(qint64 maxBytes)
    : m_maxBytes(maxBytes)
{
}

QList<AgentBackupReader::Event> AgentBackupReader::feed(const QByteArray &chunk)
{
    QList<Event> events;
    if (m_over)
        return events;
    // Only the new bytes are looked at for a "$": a message is complete the moment its "$" arrives.
    const int scanFrom = m_pending.size();
    m_pending += chunk;
    int start = 0;
    for (int end = m_pending.indexOf('$', scanFrom); end >= 0; end = m_pending.indexOf('$', start)) {
        const QByteArray message = m_pending.mid(start, end - start + 1);
        start = end + 1;
        if (message.size() == 1)
            continue;   // an empty message
        const Event event = judge(message);
        events.append(event);
        if (event.step == Data || event.step == Failed) {
            m_over = true;
            m_pending.clear();
            return events;
        }
    }
    m_pending.remove(0, start);
    if (m_maxBytes > 0 && m_pending.size() > m_maxBytes) {
        m_over = true;
        events.append({Failed, QByteArray()});
        m_pending.clear();
    }
    return events;
}

AgentBackupReader::Event AgentBackupReader::judge(const QByteArray &message)
{
    // A message that outgrew the limit is given up while it grows; one that came whole in a read
    // is measured here.
    if ((m_maxBytes > 0 && message.size() > m_maxBytes) || containsAgentError(message))
        return {Failed, message};
    // After the end report the next message is the data, whatever it holds: its records are the
    // phone's own text, escaped, so no marker of the agent's can hide in them.
    if (m_endReported)
        return {Data, message};
    // The reports are JSON objects holding a number; anything else has no place before the data.
    const QJsonObject report = QJsonDocument::fromJson(message.left(message.size() - 1)).object();
    const QJsonValue current = report.value(QLatin1String("current"));
    if (current.isDouble()) {
        if (current.toDouble() == -1) {
            m_endReported = true;
            return {EndReport, message};
        }
        if (current.toDouble() >= 0)
            return {Progress, message};
    } else if (report.value(QLatin1String("total")).isDouble()) {
        return {Progress, message};
    }
    return {Failed, message};
}

QByteArray escapeAgentBytes(const QByteArray &bytes)
{
    QByteArray out = bytes;
    out.replace('#', QByteArrayLiteral("#&"));
    out.replace('$', QByteArrayLiteral("#@"));
    out.append('$');
    return out;
}
