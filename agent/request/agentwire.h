// The agent protocol's framing, as pure functions over bytes: when a reply is complete, failed or
// empty, where the push connection's messages end, and what a backup dialogue's messages are.
// Socket code only feeds these.
#pragma once

#include <QByteArray>
#include <QList>

// Decides, chunk by chunk, what a reply on a request connection amounts to.
//
//   {"id":"7","star":"1"}$            complete at "}$" (a batch completes at "]$")
//   {"state":"error"}$                failed; so is {"error":"Exception: ...
//   {"state":"done"}$                 the agent's end-of-data marker: a reply made only of it
//                                     ends the exchange without a result
//   {"state":"ready"}$                (stepwise exchanges only) the agent waits for the next item
//
// A reply that grows beyond its size limit without ending is given up (TooLarge), so an agent that
// never sends its end marker cannot fill the memory.
//
// All markers are ASCII, so they are looked for in the bytes themselves: nothing is decoded here,
// and a UTF-8 character split between two reads stays intact in the reply bytes. Every test is
// made on the newest chunk joined to the tail of the chunks before it, so a marker that a read cuts
// in two is found exactly as if it had arrived whole.
class AgentReplyCheck
{
public:
    enum Outcome {
        More,       // wait for the next chunk
        Complete,   // reply() holds the whole reply
        Failed,     // reply() holds the chunk with the error marker
        DoneOnly,   // the agent sent nothing but end-of-data markers
        Ready,      // stepwise exchange: the agent asks for the next item; the chunk is not kept
        TooLarge,   // the reply has outgrown maxBytes without ending; what was held is thrown away
    };

    // maxBytes: the longest reply taken; 0 for no limit.
    explicit AgentReplyCheck(bool watchReady = false, qint64 maxBytes = 0);

    Outcome feed(const QByteArray &chunk);

    // The reply's bytes as received (escaped, any done marker still in it); for Failed, the chunk.
    const QByteArray &reply() const { return m_reply; }

    // Forgets everything but the mode.
    void reset();

private:
    bool m_watchReady;
    qint64 m_maxBytes;
    QByteArray m_reply;
    QByteArray m_tail;          // the end of the previous test text, to join split markers
    bool m_dropDollar = false;  // the "$" of a ready marker split from it is still to come
    bool m_onlyDoneSoFar = true;   // nothing but (the start of) done markers has arrived yet
};

// Cuts the push connection's byte stream into messages, each ending in its "$". An escaped message
// holds no other "$" (and "$" is never part of a UTF-8 sequence), so a message is complete the moment
// its "$" arrives and is decoded only then. Every byte is looked at once: each append scans only the
// new bytes (and, for a marker cut by a read, the few before them).
class AgentMessageFramer
{
public:
    enum AppendResult {
        Appended,     // buffered; takeMessages() hands out what is complete
        AgentError,   // the stream holds an error marker
        Overflow,     // more than maxUnframed bytes have arrived since the last "$"
    };

    // Appends bytes. On AgentError and Overflow everything buffered has been thrown away and the
    // connection must be dropped. maxUnframed 0: no limit.
    AppendResult append(const QByteArray &bytes, qint64 maxUnframed = 0);

    // The complete messages, in order of arrival, each ending in "$"; empty messages are dropped.
    QList<QByteArray> takeMessages();

    void clear()
    {
        m_pending.clear();
        m_framedEnd = 0;
    }
    const QByteArray &pending() const { return m_pending; }

private:
    QByteArray m_pending;
    int m_framedEnd = 0;   // just after the last "$" in m_pending: all before it is whole messages
};

// Reads the agent's side of a backup dialogue (messages or call logs) as a stream of messages,
// however a socket cuts it. The agent's messages, in order:
//
//   {"total":50000}$            the number of records, the answer to the command
//   {"current":16666}$          a progress report, the answer to each progress query
//   {"current":-1}$             the end report: the PC sends finish
//   [{"body":"a #@5",...}]$     after finish: the backup data, escaped, one message ended by its "$"
//
// {"state":"error"}$ or an exception reply may come at any step. Each feed() returns the steps its
// bytes completed, in order; after Data or Failed the dialogue is over and later bytes are ignored.
class AgentBackupReader
{
public:
    enum Step {
        Progress,    // the total or a progress report: pass it on and ask again
        EndReport,   // {"current":-1}: ask for the data
        Data,        // the whole backup data, its "$" included
        Failed,      // an error reply, a message the dialogue has no place for, or one beyond maxBytes
    };
    struct Event
    {
        Step step;
        QByteArray message;   // the message as received, with its "$" (empty for an unended rest beyond maxBytes)
    };

    // maxBytes: the longest message taken; 0 for no limit.
    explicit AgentBackupReader(qint64 maxBytes = 0);

    QList<Event> feed(const QByteArray &chunk);

private:
    Event judge(const QByteArray &message);

    QByteArray m_pending;   // the start of a message whose "$" has not come yet
    qint64 m_maxBytes;
    bool m_endReported = false;
    bool m_over = false;
};

// True when the text holds the agent's error reply or the start of its exception reply.
bool containsAgentError(const QByteArray &text);

// File bytes escaped like agent text, byte by byte: "#" -> "#&", then "$" -> "#@"; then one "$"
// appended to end the item.
QByteArray escapeAgentBytes(const QByteArray &bytes);
