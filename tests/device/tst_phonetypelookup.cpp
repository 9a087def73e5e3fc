// The backend's device-type lookup over HTTP, against a loopback server: the request it sends,
// the reply it returns, and its time limit.
#include "device/phonetypelookup.h"
#include "platform/udevusbsource.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Answers one request with the given body, or never answers when the body is null.
class LoopbackBackend : public QObject
{
public:
    explicit LoopbackBackend(QByteArray replyBody) : m_reply(std::move(replyBody))
    {
        // No port is given, so the system picks a free one and url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // A request can arrive in several pieces, so they are gathered here and looked at
                // again each time. All connections add to the same buffer, which is why one object
                // serves one request.
                request += socket->readAll();
                const int end = request.indexOf("\r\n\r\n");
                // Only a null body keeps the server silent. An empty but non-null one would be
                // sent with length 0.
                if (end < 0 || m_reply.isNull())
                    return;
                const int length = headerValue("content-length").toInt();
                // Head, the 4 bytes of the blank line and the announced body must all be there, or
                // body() would give the test a cut request.
                if (request.size() < end + 4 + length)
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                              + QByteArray::number(m_reply.size()) + "\r\nConnection: close\r\n\r\n" + m_reply);
                // Closes only after the written reply has been sent.
                socket->disconnectFromHost();
            });
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/pc/api/pcClient").arg(m_server.serverPort()));
    }
    // The name must be given in lower case, as only the received name is lowered. The first match
    // wins, and trimming removes the carriage return that splitting at the line feed leaves.
    QByteArray headerValue(const QByteArray &name) const
    {
        for (const QByteArray &line : request.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    // Makes sense only once the blank line after the headers has arrived.
    QByteArray body() const { return request.mid(request.indexOf("\r\n\r\n") + 4); }

    QByteArray request;

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

} // namespace

class PhoneTypeLookupTest : public QObject
{
    Q_OBJECT

private slots:
    // A proxy set on the machine could otherwise take the loopback requests away from the test
    // server.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    void postsAndReturnsReply();
    void silentBackendEndsAtTimeLimit();
    void udevEnumerationRuns();
};

void PhoneTypeLookupTest::postsAndReturnsReply()
{
    LoopbackBackend backend("{\"result\":true,\"data\":[{\"isandroid\":true}]}");
    HttpPhoneTypeLookup lookup(backend.url(), 5000);
    // The server lives on this same thread, so post() must let events run while it waits, or no
    // reply could ever come.
    const QString reply = lookup.post({QStringLiteral("4EE7#18D1#0123")});
    QCOMPARE(reply, QStringLiteral("{\"result\":true,\"data\":[{\"isandroid\":true}]}"));
    QVERIFY(backend.request.startsWith("POST /pc/api/pcClient HTTP/1.1\r\n"));
    QCOMPARE(backend.headerValue("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The entry is product id, vendor id and instance, split at "#". The instance 0123 is not
    // sent.
    QCOMPARE(backend.body(), QByteArray("{\"request\":\"devicetype\",\"params\":[{\"pid\":\"4EE7\",\"vid\":\"18D1\"}]}"));
}

void PhoneTypeLookupTest::silentBackendEndsAtTimeLimit()
{
    // Braces are needed: with round brackets this line would declare a function.
    LoopbackBackend backend{QByteArray()};
    HttpPhoneTypeLookup lookup(backend.url(), 200);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(lookup.post({QStringLiteral("4EE7#18D1#0123")}), QString());
    // The limit is 200 ms. The wide margin keeps a slow machine from failing the test while still
    // catching a lookup that does not end.
    QVERIFY(timer.elapsed() < 5000);
}

// The system's USB devices are read without error, whatever this machine has plugged in.
void PhoneTypeLookupTest::udevEnumerationRuns()
{
    UdevUsbSource source;
    const QList<UsbDeviceFacts> devices = source.presentDevices();
    for (const UsbDeviceFacts &device : devices) {
        QVERIFY(device.instanceId().startsWith(QStringLiteral("USB\\VID_")));
        // 0x09 is the USB class of hubs, which the source must leave out.
        QVERIFY(device.deviceClass != 0x09);
    }
}

QTEST_MAIN(PhoneTypeLookupTest)
#include "tst_phonetypelookup.moc"
