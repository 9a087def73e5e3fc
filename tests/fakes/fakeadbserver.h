// A fake adb server speaking the host protocol on a loopback port: "%04x"-framed requests,
// OKAY/FAIL answers, the framebuffer service's header (version 16 or 1) and pixels. Its answers
// can be cut at chosen offsets, withheld, or end in an early close. Runs in the thread that makes it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

struct FakeAdbServerScript
{
    // The answers to "host:transport..." and to the service request.
    QByteArray transportAnswer = QByteArrayLiteral("OKAY");
    QByteArray serviceAnswer = QByteArrayLiteral("OKAY");
    // Sent right after the service's OKAY, in the same write.
    QByteArray header;
    // Sent once the client's one-byte pixel request has come.
    QByteArray pixels;
    // Offsets of the whole answer stream of a connection at which a write ends and the next one
    // follows after gapMs (each piece is its own write).
    QList<int> splitAt;
    int gapMs = 2;
    // The connection is closed after this many bytes of answers (-1: not).
    int closeAfter = -1;
    // Accepts and reads, never answers.
    bool silent = false;
};

class FakeAdbServer : public QObject
{
    Q_OBJECT
public:
    FakeAdbServer();
    ~FakeAdbServer() override;

    // Listens on 127.0.0.1 (port 0: any). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    quint16 port() const;
    void close();
    void setScript(const FakeAdbServerScript &script) { m_script = script; }

    // Every byte the clients sent, per connection, oldest first.
    QList<QByteArray> received() const { return m_received; }
    // The "%04x"-framed requests received, without their length prefix.
    QList<QByteArray> requests() const { return m_requests; }
    int connections() const { return m_received.size(); }
    void clearRecord();

    // A version 16 header (5-6-5) and a version 1 header with its channel layout.
    static QByteArray header16(quint32 width, quint32 height, quint32 size = 0);
    static QByteArray header1(quint32 bpp, quint32 width, quint32 height, const QList<quint32> &channels,
                              quint32 size = 0);
    static QByteArray fail(const QByteArray &message);
    // The phone screen of the home page's tests: width x height in 32-bit RGBA, red in the upper
    // half and blue in the lower, answered whole.
    static FakeAdbServerScript redOverBlueScreen(int width = 180, int height = 320);

signals:
    // A connection's last answer byte (the frame's last pixel) has gone to the system.
    void answersWritten();

private:
    struct Connection;
    void readFrom(Connection *c);
    void send(Connection *c, const QByteArray &bytes);
    void flush(Connection *c);

    QTcpServer *m_server;
    FakeAdbServerScript m_script;
    QList<Connection *> m_connections;  // owned
    QList<QByteArray> m_received;
    QList<QByteArray> m_requests;
};

} // namespace testsupport
