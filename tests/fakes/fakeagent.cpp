/*
 * Plays the phone's agent over TCP for tests, answering "$"-ended messages from scripts chosen by
 * each connection's first command. FakePhoneAgent is the face the test calls. Its FakeAgentServer
 * lives in a thread of its own, and calls that touch sockets go there as blocking queued calls,
 * while scripts, canned data and the message record are shared under one mutex. A message goes
 * from read() to handle(), which records it and picks a reply; send() cuts that into pieces and
 * drain() writes them in order. A connection copies its script at its first message, so scripts
 * must be set before that.
 */
#include "fakes/fakeagent.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The "#" bytes of bytes, sixteen at a time where the processor can: counting an upload as it
// comes must not be slower than taking it. With StopAtDollar, -1 as soon as a "$" shows up, so a
// piece that holds none is counted in one pass.
template <bool StopAtDollar>
qint64 countHashesIn(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const int n = bytes.size();
    qint64 count = 0;
    int i = 0;
#ifdef __SSE2__
    // Hits summed in byte lanes (a hit is -1), added up every 255 blocks before a lane overflows.
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i dollar = _mm_set1_epi8('$');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i lanes = zero;
        // Limits a round to 255 blocks and to blocks that lie wholly within the data. With n = 20
        // the stop is 5, so one block is read at 0 and bytes 16 to 19 are left to the loop at the
        // end.
        const int stop = qMin(n - 15, i + 255 * 16);
        for (; i < stop; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            if constexpr (StopAtDollar) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, dollar)) != 0)
                    return -1;
            }
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, hash));
        }
        // The sum of absolute differences against zero adds the lanes of each half. A half reaches
        // at most 8 * 255 = 2040, so its total fits in the one 16-bit word read from the upper
        // half.
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    // Takes the last bytes that fill no block, or all of them where there is no SSE2.
    for (; i < n; ++i) {
        if (StopAtDollar && p[i] == '$')
            return -1;
        count += p[i] == '#';
    }
    return count;
}

qint64 countHashes(const QByteArray &bytes)
{
    return countHashesIn<false>(bytes);
}

// The "#" bytes of a piece that holds no "$"; -1 when it holds a "$".
qint64 countHashesUnlessDollar(const QByteArray &bytes)
{
    return countHashesIn<true>(bytes);
}

// The first "$" of bytes from from, -1 when none (memchr: a large upload is scanned at memory speed).
int indexOfDollar(const QByteArray &bytes, int from)
{
    // The scan position may stand at the very end of the buffer, and the length handed to memchr
    // below must not come out negative.
    if (from >= bytes.size())
        return -1;
    const void *at = std::memchr(bytes.constData() + from, '$', size_t(bytes.size() - from));
    return at ? int(static_cast<const char *>(at) - bytes.constData()) : -1;
}

} // namespace

namespace fakeagent {


// Makes "#&" of "#" and "#@" of "$", so that "$" is left free to end a message. A first pass
// counts the bytes that grow, so the result is allocated once: "a#$" has two of them and becomes
// the five bytes "a#&#@".
QByteArray escape(const QByteArray &plain)
{
    const int n = plain.size();
    int grows = 0;
    const char *in = plain.constData();
    for (int i = 0; i < n; ++i)
        grows += in[i] == '#' || in[i] == '$';
    QByteArray out(n + grows, Qt::Uninitialized);
    char *to = out.data();
    for (int i = 0; i < n; ++i) {
        const char c = in[i];
        if (c == '#' || c == '$') {
            *to++ = '#';
            *to++ = c == '#' ? '&' : '@';
        } else {
            *to++ = c;
        }
    }
    return out;
}

// Reverses escape(). The output never outgrows the input, so it is written into a buffer of the
// input's size and cut afterwards. A "#" not followed by "&" or "@", also one at the very end, is
// kept as it is.
QByteArray unescape(const QByteArray &escaped)
{
    QByteArray out(escaped.size(), Qt::Uninitialized);
    const char *in = escaped.constData();
    const int n = escaped.size();
    char *to = out.data();
    for (int i = 0; i < n; ++i) {
        const char c = in[i];
        if (c == '#' && i + 1 < n && (in[i + 1] == '&' || in[i + 1] == '@')) {
            *to++ = in[i + 1] == '&' ? '#' : '$';
            // Steps over the second byte of the pair. Without this "#&" would come out as "#&"
            // with its "&" read again as plain text.
            ++i;
        } else {
            *to++ = c;
        }
    }
    out.truncate(int(to - out.constData()));
    return out;
}

} // namespace fakeagent

// The "$" is added after escaping, so it is the only one in the bytes and marks the end.
FakeAgentReply FakeAgentReply::message(const QByteArray &text)
{
    return raw(fakeagent::escape(text) + '$');
}

FakeAgentReply FakeAgentReply::messages(const QList<QByteArray> &texts)
{
    QByteArray bytes;
    for (const QByteArray &text : texts)
        bytes += fakeagent::escape(text) + '$';
    return raw(bytes);
}

// Takes the bytes exactly as they go on the wire: the caller does the escaping and supplies each
// "$".
FakeAgentReply FakeAgentReply::raw(const QByteArray &bytes)
{
    FakeAgentReply reply;
    reply.bytes = bytes;
    return reply;
}

FakeAgentReply FakeAgentReply::done() { return raw("{\"state\":\"done\"}$"); }
FakeAgentReply FakeAgentReply::error() { return raw("{\"state\":\"error\"}$"); }
FakeAgentReply FakeAgentReply::ready() { return raw("{\"state\":\"ready\"}$"); }

// Only the inserted text is escaped; the JSON around it holds neither "#" nor "$".
FakeAgentReply FakeAgentReply::exception(const QByteArray &what)
{
    return raw("{\"error\":\"Exception: " + fakeagent::escape(what) + "\"}$");
}

// Sends the rows as several JSON arrays, each a message of its own, then the done state. Five rows
// at two per array give three arrays of 2, 2 and 1 rows.
FakeAgentReply FakeAgentReply::tableStream(const QList<QByteArray> &rows, int rowsPerArray)
{
    QByteArray bytes;
    // A step below 1 would keep the loop from moving on.
    const int step = qMax(1, rowsPerArray);
    // The second condition lets the loop run once for an empty table, which thus still sends "[]"
    // before the done state.
    for (int i = 0; i < rows.size() || (i == 0 && rows.isEmpty()); i += step) {
        QByteArray array = "[";
        for (int j = i; j < qMin(rows.size(), i + step); ++j)
            array += (j > i ? "," : "") + rows.at(j);
        bytes += fakeagent::escape(array + "]") + '$';
    }
    return raw(bytes + "{\"state\":\"done\"}$");
}

// An empty item still puts out its "$", so the reader can match items to what it asked for by
// position. The end mark is the bare word done, not a JSON object.
FakeAgentReply FakeAgentReply::itemStream(const QList<QByteArray> &items)
{
    QByteArray bytes;
    for (const QByteArray &item : items)
        bytes += fakeagent::escape(item) + '$';
    return raw(bytes + "done$");
}

namespace {
// The clock starts at the first call, so the values only mean something compared with one another.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock.elapsed();
}
} // namespace

// The server side, living in the fake's own thread so a test that blocks never stalls the agent.
class FakeAgentServer : public QObject
{
public:
    // The QTcpServer is made a child so that it moves along when this object is moved to the
    // fake's thread.
    explicit FakeAgentServer(FakePhoneAgent *owner)
        : m_owner(owner)
        , m_server(new QTcpServer(this))
    {
        connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    // Closes a running listener first, so it can be called again for another port. With port 0 the
    // system picks one, and m_port keeps the number really taken so that a later reopening uses
    // the same. A failure returns 0 and leaves m_port as it was.
    quint16 listen(quint16 port, const QHostAddress &address = QHostAddress::LocalHost)
    {
        if (m_server->isListening())
            m_server->close();
        m_address = address;
        if (!m_server->listen(address, port))
            return 0;
        m_port = m_server->serverPort();
        return m_port;
    }

    // Closing the listener turns away new connections but leaves accepted ones open. Opening again
    // uses the remembered address and port, so clients need not learn a new one.
    void setRefusing(bool refusing)
    {
        if (refusing)
            m_server->close();
        else if (!m_server->isListening())
            m_server->listen(m_address, m_port);
    }

    // Aborts every connection. Behind a forward the port stays open and accept() hangs up on each
    // newcomer; otherwise the port closes and connecting fails.
    void die(bool behindForward)
    {
        m_dead = true;
        m_closeNew = behindForward;
        if (!behindForward)
            m_server->close();
        // Works on a copy, because forget() takes entries out of m_connections during the loop.
        // The copy also keeps each Connection alive until its turn is over.
        const QList<ConnectionPtr> all = m_connections;
        for (const ConnectionPtr &c : all) {
            c->socket->abort();
            // The abort may already have led here through the disconnected signal; forget()
            // ignores the second call.
            forget(c);
        }
    }

    // Scripts are untouched, so a command set with dieAt() brings the agent down again when it
    // next comes.
    void revive()
    {
        m_dead = false;
        m_closeNew = false;
        setRefusing(false);
    }

    // Only reported through isDead(); what a new connection meets is decided by the listener and
    // m_closeNew.
    bool m_dead = false;

    int openConnectionCount() const { return m_connections.size(); }

    // Goes through send(), so a push waits its turn behind answers still queued on the connection.
    void push(const FakeAgentReply &reply)
    {
        for (const ConnectionPtr &c : qAsConst(m_connections)) {
            if (c->push)
                send(c, reply);
        }
    }

    void drainHeld()
    {
        // A connection that is already draining has a write pending and reaches its held part by
        // itself; starting a second drain would put two writers on one outbox.
        for (const ConnectionPtr &c : qAsConst(m_connections)) {
            if (!c->draining)
                drain(c);
        }
    }

    void pushEndless(const QByteArray &chunk)
    {
        for (const ConnectionPtr &c : qAsConst(m_connections)) {
            if (c->push)
                flood(c, chunk);
        }
    }

    void dropPushConnections()
    {
        // A copy again, since an abort can remove the connection from the list being walked.
        const QList<ConnectionPtr> all = m_connections;
        for (const ConnectionPtr &c : all) {
            if (c->push)
                c->socket->abort();
        }
    }

    // Kept while the listener is closed, so the agent can come back on the same port.
    quint16 m_port = 0;
    QHostAddress m_address = QHostAddress(QHostAddress::LocalHost);

private:
    // One piece of a reply. The delay is waited out before its write, a held piece stops
    // everything queued behind it, and close ends the connection after it.
    struct Outgoing
    {
        QByteArray bytes;
        int delayMs = 0;
        bool held = false;
        bool close = false;
    };

    struct Connection
    {
        // Drawn from a running count that clearRecord() does not reset, so records of different
        // connections stay apart.
        int id = 0;
        QTcpSocket *socket = nullptr;   // owned by the server; deleted later once closed
        QByteArray buffer;
        int scanned = 0;          // bytes of buffer already known to hold no "$"
        qint64 countedBytes = 0;  // measuring: bytes of the item in progress already let go
        qint64 countedPairs = 0;  // and the escaped pairs among them
        // How many messages have been handled. Message 0 chooses the script, and the number then
        // selects the step to answer with.
        int index = 0;
        QString command;
        bool push = false;
        // Set by forget(). Delayed writes hold on to the Connection and must check this before
        // they touch the socket, which is then due for deletion.
        bool closed = false;
        // The connection's own copy: changing a script later does not alter a conversation under
        // way.
        FakeAgentScript script;
        // How often each follow-up command has been asked, which selects its next reply.
        QHash<QString, int> followUpTurns;
        QList<Outgoing> outbox;   // parts still to write, in order
        // True while a write is under way or waiting on its timer. send() and drainHeld() start a
        // drain only when this is false, so pieces keep their order.
        bool draining = false;
        QByteArray endless;       // repeated while the connection is open, once flooding
        QByteArray incoming;      // the latest read
    };
    // Shared: a pending write may outlive the connection's place in the list.
    using ConnectionPtr = QSharedPointer<Connection>;

    void accept()
    {
        // Takes everything that is pending, since several clients may have arrived by the time
        // this runs.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            if (m_closeNew) {
                // The forward's end on the PC: it takes the connection and finds no agent behind it.
                connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
                // These sockets get no Connection, so they appear neither in the connection count
                // nor in the record.
                socket->disconnectFromHost();
                continue;
            }
            ConnectionPtr c(new Connection);
            c->socket = socket;
            {
                // The count is also read by connectionCount() from the test's thread.
                QMutexLocker lock(&m_owner->m_mutex);
                c->id = ++m_owner->m_connections;
            }
            m_connections.append(c);
            // The handlers hold a bare pointer that find() only compares with the list. A signal
            // arriving after the connection was forgotten therefore gets a null pointer and does
            // nothing.
            Connection *raw = c.data();
            connect(socket, &QIODevice::readyRead, this, [this, raw] { read(find(raw)); });
            connect(socket, &QAbstractSocket::disconnected, this, [this, raw] { forget(find(raw)); });
        }
    }

    ConnectionPtr find(Connection *raw) const
    {
        for (const ConnectionPtr &c : m_connections) {
            if (c.data() == raw)
                return c;
        }
        return ConnectionPtr();
    }

    void forget(const ConnectionPtr &c)
    {
        // removeOne() succeeds once per connection, so the push count is lowered once even when an
        // abort and its signal both lead here.
        if (!c || !m_connections.removeOne(c))
            return;
        if (c->push) {
            QMutexLocker lock(&m_owner->m_mutex);
            --m_owner->m_pushConnections;
        }
        c->closed = true;
        // Deleted later, not now, because this may be running inside a signal of that very socket.
        c->socket->deleteLater();
    }

    // The PC ends each message at its first "$": escaped text holds no other.
    void read(const ConnectionPtr &c)
    {
        if (!c || c->closed)
            return;
        // Read into a buffer kept for the connection: a large upload allocates nothing per read.
        QByteArray &incoming = c->incoming;
        // Asks for at least one byte, then shrinks to what was read; an error's -1 becomes an
        // empty read.
        incoming.resize(int(qMax<qint64>(1, c->socket->bytesAvailable())));
        incoming.resize(int(qMax<qint64>(0, c->socket->read(incoming.data(), incoming.size()))));
        if (incoming.isEmpty())
            return;
        // Measuring a large item already being counted: bytes without its end are counted as they
        // come, never copied into the buffer.
        if (c->countedBytes > 0 && c->buffer.isEmpty()) {
            // Gives -1 when the piece holds the item's "$"; the piece then falls through to the
            // buffer, where the end is handled as usual.
            const qint64 hashes = countHashesUnlessDollar(incoming);
            if (hashes >= 0) {
                c->countedBytes += incoming.size();
                c->countedPairs += hashes;
                return;
            }
        }
        c->buffer += incoming;
        for (;;) {
            // Each byte is looked at once, so a file of many reads costs no more than one.
            const int end = indexOfDollar(c->buffer, c->scanned);
            // No complete message is left. The bytes stay in the buffer for the next read, and
            // scanned makes the next search begin behind them.
            if (end < 0) {
                c->scanned = c->buffer.size();
                // Measuring: a large item is counted as it comes and not kept.
                if (c->index > 0 && m_owner->recordLimit() < 0 && c->buffer.size() > (1 << 20)) {
                    // Message 0 never gets here, as its text is needed to find the command. From
                    // now on countedBytes is above zero, which turns on the shortcut above for
                    // later reads.
                    c->countedBytes += c->buffer.size();
                    c->countedPairs += countHashes(c->buffer);
                    c->buffer.clear();
                    c->scanned = 0;
                }
                return;
            }
            // Handling the message before may have closed the connection, as a Die script does;
            // whatever else came in the same read is then dropped.
            if (c->closed)
                return;
            const QByteArray raw = c->buffer.left(end + 1);
            c->buffer.remove(0, end + 1);
            c->scanned = 0;
            if (c->countedBytes > 0) {
                // Takes off the "$" and one byte for each escaped pair. After 2,000,000 counted
                // bytes with 3 pairs, a last piece "ab#&$" gives 2,000,000 + 5 - 1 - 3 - 1 =
                // 2,000,000. Only the "#" is counted, so a pair cut between two reads counts once.
                const qint64 size = c->countedBytes + raw.size() - 1 - c->countedPairs - raw.count('#');
                c->countedBytes = 0;
                c->countedPairs = 0;
                handle(c, QByteArray(), size);
                continue;
            }
            handle(c, raw);
        }
    }

    // countedSize: an item only counted while it came (measuring); raw is then empty.
    void handle(const ConnectionPtr &c, const QByteArray &raw, qint64 countedSize = -1)
    {
        // Turns one message into a record, settles the connection's script if it is the first,
        // then answers by follow-up or by step.
        FakeAgentMessage message;
        message.connection = c->id;
        message.index = c->index;
        message.receivedAtMs = monotonicMs();
        // Below zero measures only, so large items are not kept; zero keeps everything; above
        // zero, messages larger than the limit are reduced to size and digest.
        const qint64 keep = m_owner->recordLimit();
        if (countedSize >= 0) {
            message.size = countedSize;
        } else if (keep < 0 && raw.size() > (1 << 20)) {
            // Measuring: a large item is only counted (each "#" starts one escaped pair).
            message.size = raw.size() - 1 - raw.count('#');
        } else {
            message.unescaped = fakeagent::unescape(raw.left(raw.size() - 1));
            message.size = message.unescaped.size();
        }
        if (keep < 0) {
            if (raw.size() <= (1 << 20))
                message.raw = raw;
        } else if (keep > 0 && message.size > keep) {
            // A large upload is kept as its size and digest only.
            message.sha1 = QCryptographicHash::hash(message.unescaped, QCryptographicHash::Sha1);
            // Comes after hashing, which needs the content. The digest covers the unescaped bytes,
            // so a test can compare it with that of its own file.
            message.unescaped.clear();
        } else {
            message.raw = raw;
        }
        // Found leniently: some requests are not strict JSON (a bare package name).
        static const QRegularExpression cmdPattern(QStringLiteral("^\\s*\\[?\\s*\\{\\s*\"cmd\"\\s*:\\s*\"([^\"]*)\""));
        // A command's text is short; a file or a backup is looked at only at its start.
        const QByteArray head = message.unescaped.left(4096);
        // Matches an object or the first object of an array, provided "cmd" is its first key.
        // Without a match the command stays empty.
        const QRegularExpressionMatch match = cmdPattern.match(QString::fromUtf8(head));
        if (match.hasMatch())
            message.command = match.captured(1);
        // Large content that does not begin with "{" is not parsed. Of an array only the first
        // element's fields are kept.
        if (message.unescaped.size() <= 1 << 20 || message.unescaped.startsWith('{')) {
            const QJsonDocument document = QJsonDocument::fromJson(message.unescaped);
            if (document.isObject())
                message.fields = document.object();
            else if (document.isArray() && document.array().size() > 0)
                message.fields = document.array().at(0).toObject();
        }

        // Only the first message picks the script; later ones are matched against it, whatever
        // command they carry.
        if (c->index == 0) {
            c->command = message.command;
            c->script = m_owner->scriptFor(c->command);
            // A responder makes the steps from this request's fields, so it has to run before the
            // hold below marks the first of them.
            if (c->script.responder)
                c->script.steps = c->script.responder(message.fields);
            if (m_owner->holdsAnswers(c->command) && !c->script.steps.isEmpty())
                c->script.steps.first().held = true;
            // This command turns the connection into one that push() writes to. forget() lowers
            // the count again.
            if (c->command == QLatin1String("long_connection")) {
                c->push = true;
                QMutexLocker lock(&m_owner->m_mutex);
                ++m_owner->m_pushConnections;
            }
        }
        message.connectionCommand = c->command;
        // Recorded before any answer goes out, so a client that has its answer can already find
        // its request in the record.
        m_owner->record(message);

        // Follow-ups use up a number too: with a progress query as message 1, message 2 is
        // answered by step 2, not step 1.
        const int step = c->index++;
        if (step > 0 && c->script.followUps.contains(message.command)) {
            const QList<FakeAgentReply> &replies = c->script.followUps[message.command];
            // The last reply repeats once the list is used up. With three replies the fourth
            // question has turn 3, and min(3, 2) selects the last.
            const int turn = c->followUpTurns[message.command]++;
            if (!replies.isEmpty())
                send(c, replies.at(qMin(turn, replies.size() - 1)));
            return;
        }
        switch (c->script.mode) {
        case FakeAgentScript::Silence:
            return;
        case FakeAgentScript::CloseAtOnce:
            c->socket->disconnectFromHost();
            return;
        case FakeAgentScript::Endless:
            // One flood serves the whole connection, so later messages start nothing.
            if (step == 0)
                flood(c, c->script.endlessChunk);
            return;
        case FakeAgentScript::Die:
            // Brings down the whole agent: all connections are aborted, this one included.
            die(c->script.behindForward);
            return;
        case FakeAgentScript::Answer:
            // Messages beyond the last step get no answer and the connection stays open.
            if (step < c->script.steps.size())
                send(c, c->script.steps.at(step));
            return;
        }
    }

    // Queues the reply's parts behind whatever is still to be written on the connection, so
    // answers never overtake each other.
    void send(const ConnectionPtr &c, const FakeAgentReply &reply)
    {
        int gap;
        {
            // The lock covers only this read, because drain(), called further down, takes the same
            // mutex.
            QMutexLocker lock(&m_owner->m_mutex);
            gap = m_owner->m_splitGapMs;
        }
        QList<int> splitAt = reply.splitAt;
        // Trickling replaces the reply's own cuts and gap; a negative gap means it is off. Ten
        // bytes at four per write are cut at 4 and 8, giving pieces of 4, 4 and 2.
        if (c->script.trickleGapMs >= 0) {
            gap = c->script.trickleGapMs;
            splitAt.clear();
            for (int at = qMax(1, c->script.trickleBytes); at < reply.bytes.size(); at += qMax(1, c->script.trickleBytes))
                splitAt << at;
        }
        // Keeps only offsets that grow and lie inside the reply. For 10 bytes, cuts at 4, 4, 2 and
        // 12 leave just the 4, so pieces of 4 and 6 bytes go out.
        int from = 0;
        QList<int> cuts;
        for (int offset : qAsConst(splitAt)) {
            if (offset > from && offset < reply.bytes.size()) {
                cuts << offset;
                from = offset;
            }
        }
        // The end is always a cut, so even an empty reply makes one part that can carry the delay,
        // hold or close.
        cuts << reply.bytes.size();
        from = 0;
        for (int i = 0; i < cuts.size(); ++i) {
            Outgoing part;
            part.bytes = reply.bytes.mid(from, cuts.at(i) - from);
            // The reply's own delay comes before its first piece, the gap between the others.
            // Holding the first piece is enough, as the rest queue behind it.
            part.delayMs = i == 0 ? reply.delayMs : gap;
            part.held = i == 0 && reply.held;
            part.close = i == cuts.size() - 1 && reply.closeAfter;
            c->outbox.append(part);
            from = cuts.at(i);
        }
        if (!c->draining)
            drain(c);
    }

    // Keeps one chunk waiting to be written whenever the socket has written the one before, so
    // the stream runs as fast as the PC reads and the fake's memory stays one chunk.
    void flood(const ConnectionPtr &c, const QByteArray &chunk)
    {
        // A second call only swaps the chunk: refill reads c->endless afresh each time, and
        // connecting again would run it twice per write.
        const bool started = !c->endless.isEmpty();
        // The filler holds no "$", so to the reader it is a message that never ends.
        c->endless = chunk.isEmpty() ? QByteArray(64 * 1024, 'a') : chunk;
        if (started)
            return;
        auto refill = [c] {
            if (c->closed)
                return;
            while (c->socket->bytesToWrite() < c->endless.size())
                c->socket->write(c->endless);
        };
        // These writes go straight to the socket, not through the outbox, so they keep no order
        // with queued replies.
        connect(c->socket, &QIODevice::bytesWritten, this, refill);
        refill();
    }

    void drain(const ConnectionPtr &c)
    {
        // The normal end of a drain: with draining false, the next send() starts a new one.
        if (c->closed || c->outbox.isEmpty()) {
            c->draining = false;
            return;
        }
        if (c->outbox.first().held) {
            // The flag is set from the test's thread. The lock ends with this block, before
            // anything is written.
            QMutexLocker lock(&m_owner->m_mutex);
            if (!m_owner->m_heldReleased) {
                c->draining = false;   // releaseHeld() drains it
                return;
            }
        }
        c->draining = true;
        // Holds a shared pointer, so the Connection still exists when a delayed write comes due,
        // even if it has been forgotten meanwhile.
        auto writeNext = [this, c] {
            if (c->closed || c->outbox.isEmpty()) {
                c->draining = false;
                return;
            }
            const Outgoing part = c->outbox.takeFirst();
            c->socket->write(part.bytes);
            // Hands the piece to the system at once instead of letting Qt gather it with the next
            // one.
            c->socket->flush();
            if (part.close) {
                // Replies queued behind a closing one are dropped. disconnectFromHost() still
                // sends what the socket has buffered before it closes.
                c->outbox.clear();
                c->draining = false;
                c->socket->disconnectFromHost();
                return;
            }
            // Goes on with the next piece; draining stays true through its delay, so a send() in
            // between only appends.
            drain(c);
        };
        const int delay = c->outbox.first().delayMs;
        if (delay == 0)
            writeNext();
        else
            QTimer::singleShot(delay, this, writeNext);
    }

    FakePhoneAgent *m_owner;
    QTcpServer *m_server;
    // Touched in the server's thread only, hence without the mutex.
    QList<ConnectionPtr> m_connections;
    bool m_closeNew = false;   // dead behind a forward
};

FakePhoneAgent::FakePhoneAgent()
    : m_thread(new QThread)
{
    // Created without a parent, because an object that has one cannot be moved to another thread.
    // Nothing listens until listen() is called.
    m_server = new FakeAgentServer(this);
    m_server->moveToThread(m_thread);
    m_thread->start();
}

FakePhoneAgent::~FakePhoneAgent()
{
    // Sockets and timers must be destroyed in the thread they live in, so the server is deleted
    // there while its event loop still runs. Only then is the thread stopped.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

quint16 FakePhoneAgent::listen(const QHostAddress &address, quint16 port)
{
    quint16 result = 0;
    // The lambda may capture locals by reference because the call blocks until it has run. The
    // same holds for the other calls of this kind, none of which may be made with m_mutex held or
    // from the server's own thread.
    QMetaObject::invokeMethod(m_server, [&] { result = m_server->listen(port, address); }, Qt::BlockingQueuedConnection);
    return result;
}

quint16 FakePhoneAgent::listen(quint16 port)
{
    quint16 result = 0;
    QMetaObject::invokeMethod(m_server, [&] { result = m_server->listen(port); }, Qt::BlockingQueuedConnection);
    return result;
}

// The last port listened on successfully, also while the agent refuses or is dead.
quint16 FakePhoneAgent::port() const
{
    quint16 result = 0;
    QMetaObject::invokeMethod(m_server, [&] { result = m_server->m_port; }, Qt::BlockingQueuedConnection);
    return result;
}

void FakePhoneAgent::setRefusing(bool refusing)
{
    QMetaObject::invokeMethod(m_server, [&] { m_server->setRefusing(refusing); }, Qt::BlockingQueuedConnection);
}

void FakePhoneAgent::die(bool behindForward)
{
    QMetaObject::invokeMethod(m_server, [&] { m_server->die(behindForward); }, Qt::BlockingQueuedConnection);
}

// The agent goes down when a connection opens with this command; the request itself is recorded
// first.
void FakePhoneAgent::dieAt(const QString &command, bool behindForward)
{
    FakeAgentScript script;
    script.mode = FakeAgentScript::Die;
    script.behindForward = behindForward;
    setScript(command, script);
}

void FakePhoneAgent::revive()
{
    QMetaObject::invokeMethod(m_server, [this] { m_server->revive(); }, Qt::BlockingQueuedConnection);
}

// Connections open right now, unlike connectionCount(), which counts all that were ever accepted.
int FakePhoneAgent::openConnectionCount() const
{
    int open = 0;
    QMetaObject::invokeMethod(m_server, [&] { open = m_server->openConnectionCount(); }, Qt::BlockingQueuedConnection);
    return open;
}

bool FakePhoneAgent::isDead() const
{
    bool dead = false;
    QMetaObject::invokeMethod(m_server, [&] { dead = m_server->m_dead; }, Qt::BlockingQueuedConnection);
    return dead;
}

// A script set here goes before the built-in answer of the same command.
void FakePhoneAgent::setScript(const QString &command, const FakeAgentScript &script)
{
    QMutexLocker lock(&m_mutex);
    m_scripts.insert(command, script);
}

void FakePhoneAgent::answer(const QString &command, const FakeAgentReply &reply)
{
    answerSteps(command, {reply});
}

// Reply n answers message n of the connection, the command itself being message 0.
void FakePhoneAgent::answerSteps(const QString &command, const QList<FakeAgentReply> &steps)
{
    FakeAgentScript script;
    script.steps = steps;
    setScript(command, script);
}

void FakePhoneAgent::silence(const QString &command)
{
    FakeAgentScript script;
    script.mode = FakeAgentScript::Silence;
    setScript(command, script);
}

void FakePhoneAgent::closeAtOnce(const QString &command)
{
    FakeAgentScript script;
    script.mode = FakeAgentScript::CloseAtOnce;
    setScript(command, script);
}

void FakePhoneAgent::trickle(const QString &command, int gapMs, int bytesPerWrite)
{
    // Starts from the script in force, so the answers stay and only the pace changes. It is frozen
    // as of this call: load canned data and set answers first. No lock is held here, since
    // scriptFor() and setScript() each take it.
    FakeAgentScript script = scriptFor(command);
    script.trickleGapMs = gapMs;
    script.trickleBytes = bytesPerWrite;
    setScript(command, script);
}

void FakePhoneAgent::endless(const QString &command, const QByteArray &chunk)
{
    FakeAgentScript script;
    script.mode = FakeAgentScript::Endless;
    script.endlessChunk = chunk;
    setScript(command, script);
}

void FakePhoneAgent::clearScripts()
{
    // Canned replies go too, so loadCannedPhone() is needed again. Icons, items, backup data and
    // the split gap remain.
    QMutexLocker lock(&m_mutex);
    m_scripts.clear();
    m_canned.clear();
    m_tableStreams.clear();
    m_heldReleased = false;
    m_heldCommands.clear();
}

int FakePhoneAgent::loadCannedPhone(const QString &folder)
{
    const QDir dir(folder);
    int loaded = 0;
    for (const QString &name : dir.entryList({QStringLiteral("*.reply")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        // Unreadable files are passed over and not counted.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = file.readAll();
        // Editors end a file with a newline that is not part of the reply.
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        QMutexLocker lock(&m_mutex);
        // The file name without its ending is the command: "sms_query.reply" answers sms_query.
        // The cached table streams were made from the old texts and are dropped with it.
        m_canned.insert(name.left(name.size() - int(qstrlen(".reply"))), text);
        m_tableStreams.clear();
        ++loaded;
    }
    return loaded;
}

void FakePhoneAgent::setTableRowsPerArray(int rows)
{
    QMutexLocker lock(&m_mutex);
    m_tableRowsPerArray = rows;
    m_tableStreams.clear();
}

namespace {
const QStringList &joinedTables()
{
    static const QStringList tables{QStringLiteral("new_getRaw_contacts"), QStringLiteral("new_getData"),
                                    QStringLiteral("new_getSms"), QStringLiteral("new_getCanonical_addresses")};
    return tables;
}
} // namespace

// Builds the streams ahead of time, so that the first request is not slowed by parsing and
// escaping a large table. Loading replies or changing the rows per array undoes it.
void FakePhoneAgent::prepareTableStreams()
{
    QMutexLocker lock(&m_mutex);
    for (const QString &command : joinedTables())
        tableStreamFor(command);
}

// The caller must hold m_mutex, since this reads the canned texts and fills the cache even though
// it is const.
QByteArray FakePhoneAgent::tableStreamFor(const QString &command) const
{
    auto cached = m_tableStreams.constFind(command);
    if (cached != m_tableStreams.constEnd())
        return cached.value();
    // A table without a canned reply counts as empty, which still yields "[]" and the done state.
    const QJsonArray rows = QJsonDocument::fromJson(m_canned.value(command, "[]")).array();
    QList<QByteArray> texts;
    for (const QJsonValue &row : rows)
        texts << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
    const QByteArray bytes = FakeAgentReply::tableStream(texts, m_tableRowsPerArray).bytes;
    m_tableStreams.insert(command, bytes);
    return bytes;
}

void FakePhoneAgent::setAppIcons(const QList<FakeAppIcon> &icons)
{
    QMutexLocker lock(&m_mutex);
    m_appIcons = icons;
}

// Replaces all items of the command; nothing is merged with an earlier call.
void FakePhoneAgent::setItems(const QString &command, const QHash<QString, QByteArray> &itemsByKey)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(command, itemsByKey);
}

void FakePhoneAgent::setSplitGapMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_splitGapMs = ms;
}

void FakePhoneAgent::releaseHeld()
{
    {
        // The lock must be gone before the blocking call: drain() takes the same mutex in the
        // server's thread, and both threads would wait for ever. The flag is set first so that
        // drain() finds it.
        QMutexLocker lock(&m_mutex);
        m_heldReleased = true;
    }
    QMetaObject::invokeMethod(m_server, [this] { m_server->drainHeld(); }, Qt::BlockingQueuedConnection);
}

void FakePhoneAgent::holdAnswers(const QString &command)
{
    // Works on connections whose first message is still to come. The release flag is shared, so
    // this also stops other held replies not yet begun.
    QMutexLocker lock(&m_mutex);
    m_heldCommands.insert(command);
    m_heldReleased = false;   // an earlier test's release must not let these through
}

bool FakePhoneAgent::holdsAnswers(const QString &command) const
{
    QMutexLocker lock(&m_mutex);
    return m_heldCommands.contains(command);
}

void FakePhoneAgent::setRecordLimit(qint64 bytes)
{
    // Read anew for each message, so a change takes effect with the next one.
    QMutexLocker lock(&m_mutex);
    m_recordLimit = bytes;
}

qint64 FakePhoneAgent::recordLimit() const
{
    QMutexLocker lock(&m_mutex);
    return m_recordLimit;
}

void FakePhoneAgent::setBackupData(const QString &command, const QByteArray &unescapedData)
{
    // The data is given plain; scriptFor() escapes it and works out the announced total by
    // counting text in it.
    QMutexLocker lock(&m_mutex);
    m_backupData.insert(command, unescapedData);
}

namespace {
// The canned messages as the agent's backup data: a JSON array whose records each begin with "body".
QByteArray smsBackupFrom(const QByteArray &smsQuery)
{
    QByteArray data = "[";
    const QJsonArray rows = QJsonDocument::fromJson(smsQuery).array();
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        // Writes the pair as a one-member object and strips the braces: {"body":"hi"} becomes
        // "body":"hi", with Qt doing the JSON quoting.
        auto member = [](const QString &key, const QJsonValue &value) {
            QByteArray pair = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
            return pair.mid(1, pair.size() - 2);
        };
        // Put together by hand because QJsonObject sorts its keys and would write "address" before
        // "body". scriptFor() counts records by the text {"body" and relies on this order.
        QByteArray record = "{" + member(QStringLiteral("body"), row.value(QLatin1String("body")));
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (it.key() != QLatin1String("body"))
                record += "," + member(it.key(), it.value());
        }
        data += (i > 0 ? "," : "") + record + "}";
    }
    return data + "]";
}
} // namespace

QByteArray FakePhoneAgent::backupData(const QString &command) const
{
    // Data set by the test wins over what is derived from the canned queries.
    QMutexLocker lock(&m_mutex);
    if (m_backupData.contains(command))
        return m_backupData.value(command);
    if (command == QLatin1String("sms_backup"))
        return smsBackupFrom(m_canned.value(QStringLiteral("sms_query"), "[]"));
    return m_canned.value(QStringLiteral("calllogs_query"), "[]");
}

// Picks what a connection opened with this command will do: the test's own script first, then the
// built-in conversation for the command, then its canned reply or plain success.
FakeAgentScript FakePhoneAgent::scriptFor(const QString &command) const
{
    if (command == QLatin1String("sms_backup") || command == QLatin1String("calllogs_backup")) {
        // Fetched before locking, because backupData() takes the same mutex.
        const QByteArray data = backupData(command);
        QMutexLocker lock(&m_mutex);
        if (m_scripts.contains(command))
            return m_scripts.value(command);
        // Counts records by their text. Quotes inside a message are written as \" in JSON, so a
        // message that quotes {"body" does not add to the total.
        const int total = command == QLatin1String("sms_backup") ? data.count("{\"body\"") : data.count("\"new\"");
        FakeAgentScript script;
        script.steps << FakeAgentReply::message("{\"total\":" + QByteArray::number(total) + "}");
        // With a total of 5 the progress goes 2, 5, -1, and stays at -1 however often it is asked
        // again.
        script.followUps.insert(QStringLiteral("progress_query"),
                                {FakeAgentReply::message("{\"current\":" + QByteArray::number(total / 2) + "}"),
                                 FakeAgentReply::message("{\"current\":" + QByteArray::number(total) + "}"),
                                 FakeAgentReply::message("{\"current\":-1}")});
        FakeAgentReply reply = FakeAgentReply::message(data);
        // Cuts the data into three writes so the reader has to join them: 300 bytes are cut at 100
        // and 200. Under three bytes a third is 0 and nothing is cut.
        const int third = reply.bytes.size() / 3;
        if (third > 0)
            reply.split({third, 2 * third});
        script.followUps.insert(QStringLiteral("finish"), {reply});
        return script;
    }
    // Held for the rest of the function, as tableStreamFor() requires.
    QMutexLocker lock(&m_mutex);
    if (m_scripts.contains(command))
        return m_scripts.value(command);
    FakeAgentScript script;
    static const QStringList restores{QStringLiteral("sms_import"), QStringLiteral("contact_import"),
                                      QStringLiteral("calllogs_import")};
    if (restores.contains(command)) {
        // The command gets ready, and the next message, the upload, gets the first progress.
        // Progress queries after that report the end at once.
        script.steps << FakeAgentReply::ready() << FakeAgentReply::message("{\"current\":1}");
        script.followUps.insert(QStringLiteral("progress_query"), {FakeAgentReply::message("{\"current\":-1}")});
        return script;
    }
    if (command == QLatin1String("media_resume") || command == QLatin1String("installation")) {
        script.steps << FakeAgentReply::ready() << FakeAgentReply::message("{\"state\":\"success\"}");
        return script;
    }
    if (command == QLatin1String("sms_send")) {
        script.steps << FakeAgentReply::ready() << FakeAgentReply::message("{\"current\":0}");
        script.followUps.insert(QStringLiteral("progress_query"), {FakeAgentReply::message("{\"current\":-1}")});
        script.followUps.insert(QStringLiteral("finish"), {FakeAgentReply::message("{\"state\":\"success\"}")});
        return script;
    }
    if (command == QLatin1String("media_backup")) {
        const QHash<QString, QByteArray> items = m_items.value(command);
        // The items are copied into the responder, which runs from handle() after this lock has
        // been released.
        script.responder = [items](const QJsonObject &fields) {
            const QString path = fields.value(QLatin1String("path")).toString();
            // An unknown path still gets a file, one with "#", "$" and a zero byte in it so the
            // escaping is exercised. The length is given because the zero byte would end the
            // string early.
            const QByteArray file = items.contains(path) ? items.value(path)
                                                         : QByteArray("\x89PNG#&$@\x00\xFF$#", 12);
            return QList<FakeAgentReply>{FakeAgentReply::message(file)};
        };
        return script;
    }
    if (command == QLatin1String("long_connection"))
        return script;   // answered by push() only
    if (command == QLatin1String("close_server")) {
        script.mode = FakeAgentScript::CloseAtOnce;
        return script;
    }
    if (joinedTables().contains(command)) {
        // Sent raw because the stream is already escaped and carries its own "$" marks.
        script.steps << FakeAgentReply::raw(tableStreamFor(command));
        return script;
    }
    if (command == QLatin1String("app_query")) {
        const QByteArray list = m_canned.value(command, "[]");
        const int total = QJsonDocument::fromJson(list).array().size();
        script.steps << FakeAgentReply::message("{\"total\":" + QByteArray::number(total) + "}");
        // The list answers the client's second message. With no apps there is no second step, so
        // such a message gets no answer.
        if (total > 0)
            script.steps << FakeAgentReply::message(list);
        return script;
    }
    if (command == QLatin1String("app_query_icons")) {
        // Header and icon are separate steps, each waiting for a message from the client: two
        // icons make five steps, the last being the success state.
        for (const FakeAppIcon &icon : m_appIcons)
            script.steps << FakeAgentReply::message(icon.header) << FakeAgentReply::message(icon.icon);
        script.steps << FakeAgentReply::message("{\"state\":\"success\"}");
        return script;
    }
    if (command == QLatin1String("contact_photos") || command == QLatin1String("getThumbnail")) {
        const QHash<QString, QByteArray> items = m_items.value(command);
        const bool photos = command == QLatin1String("contact_photos");
        // The two commands name their items differently: ids as one comma-separated string, paths
        // as a JSON array.
        script.responder = [items, photos](const QJsonObject &fields) {
            QStringList keys;
            if (photos) {
                keys = fields.value(QLatin1String("id")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            } else {
                for (const QJsonValue &path : fields.value(QLatin1String("paths")).toArray())
                    keys << path.toString();
            }
            QList<QByteArray> stream;
            // An unknown key adds an empty item instead of being skipped, so the later ones keep
            // their positions.
            for (const QString &key : keys)
                stream << items.value(key);
            return QList<FakeAgentReply>{FakeAgentReply::itemStream(stream)};
        };
        return script;
    }
    if (command == QLatin1String("contact_photo")) {
        // One photo, escaped and ended by its "$"; a JPEG's start and end with "#" and "$" in
        // between unless the test gave the phone's photos.
        QHash<QString, QByteArray> items = m_items.value(command);
        // Falls back on the photos given for contact_photos, so a test need set them only once.
        if (items.isEmpty())
            items = m_items.value(QStringLiteral("contact_photos"));
        script.responder = [items](const QJsonObject &fields) {
            const QString id = fields.value(QLatin1String("id")).toString();
            const QByteArray photo = items.contains(id) ? items.value(id)
                                                        : QByteArray("\xFF\xD8\xFF\xE0#$JFIF#&$@\xFF\xD9", 16);
            return QList<FakeAgentReply>{FakeAgentReply::message(photo)};
        };
        return script;
    }
    if (command == QLatin1String("contacts_data")) {
        // The changed contact's rows of the canned data table.
        const QJsonArray rows = QJsonDocument::fromJson(m_canned.value(QStringLiteral("new_getData"), "[]")).array();
        // The table is parsed once, when the script is made; the responder only filters it by the
        // contact asked for.
        script.responder = [rows](const QJsonObject &fields) {
            const QString id = fields.value(QLatin1String("contact_id")).toString();
            QJsonArray mine;
            for (const QJsonValue &row : rows) {
                const QJsonValue raw = row.toObject().value(QLatin1String("raw_contact_id"));
                // The id may be a string or a number in the table, so both are compared as text.
                if ((raw.isString() ? raw.toString() : QString::number(raw.toInt())) == id)
                    mine.append(row);
            }
            return QList<FakeAgentReply>{FakeAgentReply::message(QJsonDocument(mine).toJson(QJsonDocument::Compact))};
        };
        return script;
    }
    const QByteArray answer = m_canned.contains(command)
        ? m_canned.value(command) : QByteArrayLiteral("{\"state\":\"success\"}");
    static const QStringList stepwise{QStringLiteral("contact_update"), QStringLiteral("contact_insert"),
                                      QStringLiteral("contact_new_photo")};
    // These commands get ready first, and the answer follows on the client's next message.
    if (stepwise.contains(command))
        script.steps << FakeAgentReply::ready();
    script.steps << FakeAgentReply::message(answer);
    return script;
}

// Called in the server's thread, so messages of all connections stand in the order they were
// handled.
void FakePhoneAgent::record(const FakeAgentMessage &message)
{
    QMutexLocker lock(&m_mutex);
    m_messages.append(message);
}

void FakePhoneAgent::push(const FakeAgentReply &reply)
{
    // Reaches the push connections open at this moment; one that opens later gets nothing of it.
    // waitForPushConnections() makes sure there is one.
    QMetaObject::invokeMethod(m_server, [this, reply] { m_server->push(reply); }, Qt::BlockingQueuedConnection);
}

void FakePhoneAgent::pushEndless(const QByteArray &chunk)
{
    QMetaObject::invokeMethod(m_server, [this, chunk] { m_server->pushEndless(chunk); }, Qt::BlockingQueuedConnection);
}

void FakePhoneAgent::dropPushConnections()
{
    QMetaObject::invokeMethod(m_server, [this] { m_server->dropPushConnections(); }, Qt::BlockingQueuedConnection);
}

int FakePhoneAgent::pushConnectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_pushConnections;
}

QList<FakeAgentMessage> FakePhoneAgent::messages() const
{
    // Returns a copy, so the caller can go through it while new messages are being recorded.
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

// Finds the first use of the command and returns the fields of the message right after it on the
// same connection. They are empty if there was none or it held no JSON object.
QJsonObject FakePhoneAgent::fieldsAfter(const QString &command) const
{
    const QList<FakeAgentMessage> commands = messagesFor(command);
    if (commands.isEmpty())
        return QJsonObject();
    for (const FakeAgentMessage &message : messages()) {
        if (message.connection == commands.first().connection && message.index == commands.first().index + 1)
            return message.fields;
    }
    return QJsonObject();
}

FakeAgentScript FakePhoneAgent::smsSendStoring(const QByteArray &threadId)
{
    FakeAgentScript script;
    script.steps << FakeAgentReply::ready() << FakeAgentReply::message("{\"current\":0}");
    script.followUps.insert(QStringLiteral("progress_query"), {FakeAgentReply::message("{\"current\":-1}")});
    // Taken when the script is built, not when finish arrives, so a script made long before its
    // use reports an older time.
    const QByteArray sentAt = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    script.followUps.insert(QStringLiteral("finish"),
                            {FakeAgentReply::message("{\"ids\":\"9001\",\"thread_ids\":\"" + threadId
                                                     + "\",\"send_time\":\"" + sentAt + "\",\"recipient_ids\":\"1\"}")});
    return script;
}

QList<FakeAgentMessage> FakePhoneAgent::messagesFor(const QString &command) const
{
    QMutexLocker lock(&m_mutex);
    QList<FakeAgentMessage> found;
    for (const FakeAgentMessage &m : m_messages) {
        if (m.command == command)
            found << m;
    }
    return found;
}

// Counts closed connections too, and clearRecord() leaves it as it is.
int FakePhoneAgent::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void FakePhoneAgent::clearRecord()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

namespace {
// Polls while running the calling thread's events, so a client living in that thread can go on
// working. The condition is tested before the clock, so one already met succeeds even with a
// timeout of 0.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
} // namespace

bool FakePhoneAgent::waitForCommand(const QString &command, int count, int timeoutMs) const
{
    // Messages recorded earlier count as well; clear the record first to wait for new ones.
    return waitUntil([&] { return messagesFor(command).size() >= count; }, timeoutMs);
}

bool FakePhoneAgent::waitForConnectionMessages(const QString &command, int count, int timeoutMs) const
{
    // Counts every message on connections opened with the command, so uploads and progress queries
    // count along with the command itself.
    return waitUntil([&] {
        int n = 0;
        for (const FakeAgentMessage &m : messages())
            n += m.connectionCommand == command ? 1 : 0;
        return n >= count;
    }, timeoutMs);
}

bool FakePhoneAgent::waitForPushConnections(int count, int timeoutMs) const
{
    // Satisfied by count or more, and only by connections still open.
    return waitUntil([&] { return pushConnectionCount() >= count; }, timeoutMs);
}
