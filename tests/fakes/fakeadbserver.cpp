/*
 * Plays an adb server on the local host, answering from m_script. Each connection has a record
 * whose stage readFrom() advances: two length-prefixed requests, then one byte that asks for the
 * pixels. Answers pass through send() into a queue that flush() writes out, cut into pieces or
 * broken off as the script says. Everything runs on signals and timers, so the thread's event loop
 * must turn for a client to be answered.
 */
#include "fakes/fakeadbserver.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    out[0] = char(v);
    out[1] = char(v >> 8);
    out[2] = char(v >> 16);
    out[3] = char(v >> 24);
    return out;
}

} // namespace

// Lives in m_connections until the server is destroyed, so handlers and timers holding its pointer
// stay valid after the socket is gone.
struct FakeAdbServer::Connection
{
    QPointer<QTcpSocket> socket;
    int index = 0;
    int stage = 0;          // 0: transport, 1: service, 2: pixel request, 3: done
    QByteArray in;
    QByteArray pending;     // answers not yet written
    // Runs across all answers of the connection, so the script's cut and close positions are
    // offsets from its first answer byte.
    int written = 0;        // answer bytes written (or cut) so far
    bool flushing = false;
    bool toldWritten = false;
};

FakeAdbServer::FakeAdbServer()
    : m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto *c = new Connection;
            c->socket = socket;
            c->index = m_received.size();
            m_received << QByteArray();
            m_connections << c;
            connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFrom(c); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::bytesWritten, this, [this, c] {
                // Answers sent in pieces cause several bytesWritten signals; only an empty queue
                // and an empty socket buffer at the last stage count as finished.
                if (c->stage == 3 && !c->toldWritten && c->pending.isEmpty() && c->socket
                    && c->socket->bytesToWrite() == 0) {
                    c->toldWritten = true;
                    emit answersWritten();
                }
            });
        }
    });
}

FakeAdbServer::~FakeAdbServer()
{
    for (Connection *c : qAsConst(m_connections)) {
        if (c->socket)
            c->socket->abort();
        delete c;
    }
}

quint16 FakeAdbServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return 0;
    // Port 0 lets the system choose, so the real port is returned; a result of 0 means listening
    // failed.
    return m_server->serverPort();
}

quint16 FakeAdbServer::port() const
{
    return m_server->serverPort();
}

void FakeAdbServer::close()
{
    m_server->close();
}

void FakeAdbServer::clearRecord()
{
    m_received.clear();
    m_requests.clear();
    // The old connections end; their records stay owned until the server goes.
    for (Connection *c : qAsConst(m_connections)) {
        // Slots in m_received start again at 0 for new connections, and late bytes of an old one
        // must not land there. The cleared queue leaves a waiting gap timer nothing to write.
        c->index = -1;
        c->pending.clear();
        if (c->socket)
            c->socket->abort();
    }
}

QByteArray FakeAdbServer::header16(quint32 width, quint32 height, quint32 size)
{
    // A size of 0 is computed at two bytes per pixel, 16 for a 4 by 2 screen; any other value is
    // sent as given, even if it contradicts the dimensions.
    return le32(16) + le32(size ? size : width * height * 2) + le32(width) + le32(height);
}

QByteArray FakeAdbServer::header1(quint32 bpp, quint32 width, quint32 height, const QList<quint32> &channels,
                                  quint32 size)
{
    QByteArray out = le32(1) + le32(bpp) + le32(size ? size : width * height * (bpp / 8)) + le32(width) + le32(height);
    for (int i = 0; i < 8; ++i)
        out += le32(channels.value(i));
    return out;
}

QByteArray FakeAdbServer::fail(const QByteArray &message)
{
    // The length is four hex digits: the message "closed" gives FAIL0006closed.
    return QByteArrayLiteral("FAIL") + QByteArray::number(message.size(), 16).rightJustified(4, '0') + message;
}

FakeAdbServerScript FakeAdbServer::redOverBlueScreen(int width, int height)
{
    const QByteArray red("\xe0\x20\x20\xff", 4);
    const QByteArray blue("\x20\x40\xe0\xff", 4);
    FakeAdbServerScript script;
    script.header = header1(32, quint32(width), quint32(height), {0, 8, 16, 8, 8, 8, 24, 8});
    script.pixels.reserve(width * height * 4);
    for (int row = 0; row < height; ++row) {
        // Integer division gives an odd height one more blue row: 5 rows are 2 red and 3 blue.
        const QByteArray &pixel = row < height / 2 ? red : blue;
        for (int col = 0; col < width; ++col)
            script.pixels += pixel;
    }
    return script;
}

void FakeAdbServer::readFrom(Connection *c)
{
    if (!c->socket)
        return;
    const QByteArray bytes = c->socket->readAll();
    if (c->index >= 0 && c->index < m_received.size())
        m_received[c->index] += bytes;
    c->in += bytes;
    for (;;) {
        if (c->stage < 2) {
            if (c->in.size() < 4)
                return;
            bool ok = false;
            const int length = c->in.left(4).toInt(&ok, 16);
            // "000chost:version" needs 4 + 12 bytes; until all have come, they wait in c->in for
            // the next read.
            if (!ok || c->in.size() < 4 + length)
                return;
            const QByteArray request = c->in.mid(4, length);
            c->in.remove(0, 4 + length);
            m_requests << request;
            // The stage does not move, so whatever follows is still parsed and recorded as
            // requests.
            if (m_script.silent)
                continue;
            if (c->stage == 0) {
                send(c, m_script.transportAnswer);
                c->stage = m_script.transportAnswer.startsWith("OKAY") ? 1 : 3;
            } else {
                send(c, m_script.serviceAnswer + (m_script.serviceAnswer.startsWith("OKAY") ? m_script.header
                                                                                            : QByteArray()));
                c->stage = m_script.serviceAnswer.startsWith("OKAY") ? 2 : 3;
            }
            continue;
        }
        if (c->stage == 2) {
            if (c->in.isEmpty())
                return;
            c->in.remove(0, 1);
            // Set before sending, because flushing the socket can emit bytesWritten at once and
            // that handler checks for stage 3.
            c->stage = 3;
            if (!m_script.silent)
                send(c, m_script.pixels);
            continue;
        }
        return;
    }
}

void FakeAdbServer::send(Connection *c, const QByteArray &bytes)
{
    c->pending += bytes;
    flush(c);
}

void FakeAdbServer::flush(Connection *c)
{
    if (c->flushing || !c->socket)
        return;
    while (!c->pending.isEmpty()) {
        // The piece up to the next cut, or up to the close.
        int piece = c->pending.size();
        // The nearest cut ahead wins whatever the list's order: with cuts at 10 and 4, a 20 byte
        // answer leaves as 4, 6 and 10 bytes.
        for (int at : qAsConst(m_script.splitAt)) {
            if (at > c->written && at - c->written < piece)
                piece = at - c->written;
        }
        bool closeNow = false;
        if (m_script.closeAfter >= 0 && c->written + piece >= m_script.closeAfter) {
            // With closeAfter 10 and 4 bytes already written, 6 more go out; with 0 the first
            // answer closes the connection unsent.
            piece = m_script.closeAfter - c->written;
            closeNow = true;
        }
        if (piece > 0)
            c->socket->write(c->pending.constData(), piece);
        c->pending.remove(0, piece);
        c->written += piece;
        if (closeNow) {
            c->pending.clear();
            c->socket->flush();
            c->socket->disconnectFromHost();
            return;
        }
        if (!c->pending.isEmpty()) {
            c->socket->flush();
            // During the gap send() only queues, which keeps the bytes in order. The timer clears
            // the flag first, or its own flush() would return at once.
            c->flushing = true;
            QTimer::singleShot(m_script.gapMs, this, [this, c] {
                c->flushing = false;
                flush(c);
            });
            return;
        }
    }
}

} // namespace testsupport
