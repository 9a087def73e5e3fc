/*
 * Answers HTTP/1.1 requests from a list of routes and keeps each request for a test to inspect.
 * accept() hooks up a new socket, readFrom() gathers its bytes until a whole request is there,
 * records and announces it, and answer() picks a route through routeFor() and writes the reply.
 * Input that is still incomplete stays on its own socket, so connections don't mix. All of it runs
 * from the event loop, so a test must keep that loop turning, as waitForRequests() does.
 */
#include "fakes/fakewebservice.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace {

// A status outside the table still gets a valid status line, for example "HTTP/1.1 418 Status";
// clients go by the number.
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 416: return "Range Not Satisfiable";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Names the dynamic property that holds a socket's unparsed bytes between two readyRead signals.
const char *bufferProperty = "fakeweb.buffer";

// Hands out plain sockets, or TLS sockets that start the server side of the handshake.
class FakeWebServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    bool tls = false;
    QSslConfiguration configuration;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // The certificate and key must be in place before the handshake starts. Queuing the socket
        // afterwards lets accept() fetch it like a plain one.
        socket->setSslConfiguration(configuration);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }
};

} // namespace

// The method stays at the route's default, POST; set it on the returned route to answer another
// one.
FakeWebRoute FakeWebRoute::json(const QByteArray &path, const QByteArray &match, const QByteArray &body, int status)
{
    FakeWebRoute route;
    route.path = path;
    route.match = match;
    route.body = body;
    route.status = status;
    route.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return route;
}

QByteArray FakeWebRequest::path() const
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

bool FakeWebRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives the first value of that name. An absent header and an empty one both give an empty result,
// so use hasHeader() to tell them apart.
QByteArray FakeWebRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return QByteArray();
}

FakeWebService::FakeWebService(QObject *parent) : QObject(parent), m_server(new FakeWebServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeWebService::accept);
}

FakeWebService::~FakeWebService()
{
    // Done here while m_sockets still exists, because aborting a socket runs the disconnected
    // handler, which edits that list.
    close();
}

quint16 FakeWebService::listen(quint16 port)
{
    // When already listening, the port argument is ignored and the current port returned. After
    // close(), asking for 0 again may give another port.
    if (!m_server->isListening() && !m_server->listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server->serverPort();
}

quint16 FakeWebService::port() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}

QString FakeWebService::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void FakeWebService::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    // The cast holds because the constructor puts nothing but a FakeWebServer into m_server.
    auto *server = static_cast<FakeWebServer *>(m_server);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The server asks the client for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->configuration = configuration;
    server->tls = true;
}

void FakeWebService::close()
{
    m_server->close();
    // abort() emits disconnected at once, and its handler removes the socket from m_sockets.
    // Looping over a copy keeps that from changing the list under the loop.
    const QList<QTcpSocket *> sockets = m_sockets;
    m_sockets.clear();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void FakeWebService::addRoute(const FakeWebRoute &route)
{
    m_routes.append(route);
}

void FakeWebService::clearRoutes()
{
    m_routes.clear();
}

// Stops at the first file that can't be read or parsed; routes added before that stay in the list.
// A folder with no *.json file gives 0, not -1.
int FakeWebService::loadFixtures(const QString &folder)
{
    const QDir dir(folder);
    int added = 0;
    // Sorted by name, and routeFor() prefers later routes, so a route in b.json beats an equal one
    // in a.json.
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            return -1;
        // A single route object is wrapped in an array so that both file forms take the same path.
        QJsonArray routes = document.isArray() ? document.array() : QJsonArray{document.object()};
        for (const QJsonValue &value : routes) {
            const QJsonObject object = value.toObject();
            FakeWebRoute route;
            route.method = object.value(QStringLiteral("method")).toString(QStringLiteral("POST")).toUtf8();
            route.path = object.value(QStringLiteral("path")).toString().toUtf8();
            route.match = object.value(QStringLiteral("match")).toString().toUtf8();
            route.status = object.value(QStringLiteral("status")).toInt(200);
            const QJsonObject headers = object.value(QStringLiteral("headers")).toObject();
            for (auto it = headers.begin(); it != headers.end(); ++it)
                route.headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
            route.body = object.value(QStringLiteral("body")).toString().toUtf8();
            const QString bodyFile = object.value(QStringLiteral("bodyFile")).toString();
            // A named file replaces any inline "body". It is read now, so later edits to it have
            // no effect until the fixtures are loaded again.
            if (!bodyFile.isEmpty()) {
                QFile content(dir.filePath(bodyFile));
                if (!content.open(QIODevice::ReadOnly))
                    return -1;
                route.body = content.readAll();
            }
            route.delayMs = object.value(QStringLiteral("delayMs")).toInt(0);
            route.silent = object.value(QStringLiteral("silent")).toBool(false);
            route.cutAfter = object.value(QStringLiteral("cutAfter")).toInt(-1);
            route.ranges = object.value(QStringLiteral("ranges")).toBool(false);
            route.silentAfter = object.value(QStringLiteral("silentAfter")).toInt(-1);
            m_routes.append(route);
            ++added;
        }
    }
    return added;
}

// Counts what m_requests holds, including requests from before the call. After one earlier
// request, waiting for two more takes a count of 3, or clearRequests() first and a count of 2. A
// request counts on receipt, even if its answer is delayed or never sent.
bool FakeWebService::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

void FakeWebService::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sockets.removeOne(socket);
            // Deleted later, since the socket is still emitting the signal being handled.
            socket->deleteLater();
        });
    }
}

void FakeWebService::readFrom(QTcpSocket *socket)
{
    // A request may come in several chunks, or several requests in one. Earlier leftovers go in
    // front of the new bytes, and the loop takes out every complete request.
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    for (;;) {
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        // Splitting at '\n' leaves a '\r' at the line ends, which trimmed() removes. value() gives
        // an empty string for a missing part instead of reading past the end.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        FakeWebRequest request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toInt();
        }
        // The 4 is the blank-line separator. With a head of 100 bytes and Content-Length 20, the
        // request is complete at 124 bytes; until then nothing is consumed, and the head is parsed
        // again at the next read. Without Content-Length the body counts as empty.
        if (buffer.size() < headEnd + 4 + length)
            break;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        m_requests.append(request);
        // Emitted before the route lookup, so a directly connected slot can still add the route
        // that answers this very request.
        emit requestReceived(request);
        answer(socket, request);
    }
    socket->setProperty(bufferProperty, buffer);
}

// Searches from the newest route back, so a test can override a fixture by adding a route. The
// pointer is into m_routes and holds only until that list changes.
const FakeWebRoute *FakeWebService::routeFor(const FakeWebRequest &request) const
{
    for (int i = m_routes.size() - 1; i >= 0; --i) {
        const FakeWebRoute &route = m_routes.at(i);
        if (route.method == request.method && route.path == request.path()
            && (route.match.isEmpty() || request.body.contains(route.match)))
            return &route;
    }
    return nullptr;
}

void FakeWebService::answer(QTcpSocket *socket, const FakeWebRequest &request)
{
    const FakeWebRoute *found = routeFor(request);
    // Works on a copy, because the range handling below changes status and headers, and the stored
    // route must stay as it is for the next request.
    FakeWebRoute route;
    if (found)
        route = *found;
    else
        route.status = 404;
    if (route.silent)
        return;
    QByteArray body = route.body;
    if (route.ranges && route.status == 200 && request.hasHeader("Range")) {
        // bytes=<first>-[<last>]
        const QByteArray spec = request.header("Range").trimmed();
        const int dash = spec.indexOf('-');
        bool firstOk = false;
        // A dash at index 6 means no first byte was given, as in "bytes=-500". Then firstOk stays
        // false, neither branch below applies and the whole body goes out with 200.
        const qint64 first = spec.startsWith("bytes=") && dash > 6 ? spec.mid(6, dash - 6).toLongLong(&firstOk) : -1;
        bool lastOk = false;
        qint64 last = spec.mid(dash + 1).toLongLong(&lastOk);
        // An open or too large end becomes the last byte. For a body of 1000 bytes, "bytes=200-"
        // gives 200 to 999: status 206, "bytes 200-999/1000" and 800 bytes. A start of 1000 or
        // more gives 416.
        if (!lastOk || last >= body.size())
            last = body.size() - 1;
        if (firstOk && first < body.size() && first <= last) {
            route.status = 206;
            route.headers.append(qMakePair(QByteArray("Content-Range"),
                                           "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last)
                                               + '/' + QByteArray::number(body.size())));
            body = body.mid(int(first), int(last - first + 1));
        } else if (firstOk) {
            route.status = 416;
            route.headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(body.size())));
            body.clear();
        }
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonFor(route.status) + "\r\n";
    for (const auto &header : route.headers)
        head += header.first + ": " + header.second + "\r\n";
    // Taken before the body is shortened below, so a cut or stalled reply promises more than it
    // sends. With 1000 bytes and cutAfter 300, the client is told 1000 and gets 300.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    // A limit at or beyond the body's size does nothing, and cutAfter wins over silentAfter. After
    // a range request both count within the slice.
    const bool cut = route.cutAfter >= 0 && route.cutAfter < body.size();
    const bool stall = !cut && route.silentAfter >= 0 && route.silentAfter < body.size();
    if (cut)
        body.truncate(route.cutAfter);
    else if (stall)
        body.truncate(route.silentAfter);
    // The socket may be gone by the time a delayed answer or a later piece is due; the guarded
    // pointer then reads as null.
    QPointer<QTcpSocket> target(socket);
    auto send = [target, head, body, cut] {
        if (!target)
            return;
        target->write(head);
        // The body in pieces, each written once the socket has taken the one before.
        constexpr int piece = 256 * 1024;
        // Shared, since the writer is called many times and has to keep its position between
        // calls.
        auto offset = std::make_shared<qint64>(0);
        auto next = std::make_shared<std::function<void()>>();
        // The writer stays connected after its last piece, and later replies on the same
        // connection trigger it too. This flag makes those calls do nothing.
        auto done = std::make_shared<bool>(false);
        *next = [target, body, cut, offset, done] {
            if (!target || *done)
                return;
            if (*offset >= body.size()) {
                *done = true;
                // Everything is queued at this point but perhaps not sent; disconnectFromHost()
                // closes after the pending bytes are written.
                if (cut)
                    target->disconnectFromHost();
                return;
            }
            // With more than 1 MiB still queued, wait; a later bytesWritten signal calls the
            // writer again. This keeps a huge body from being buffered in the socket as a second
            // copy.
            if (target->bytesToWrite() > 4 * piece)
                return;
            const int size = int(qMin<qint64>(piece, body.size() - *offset));
            target->write(body.constData() + *offset, size);
            *offset += size;
        };
        // The connection holds the writer and goes with the socket.
        QObject::connect(target, &QTcpSocket::bytesWritten, target, [next] { (*next)(); });
        (*next)();
        target->flush();
    };
    if (route.delayMs > 0)
        QTimer::singleShot(route.delayMs, this, send);
    else
        send();
}

QStringList FakeWebService::targets() const
{
    QStringList found;
    for (const FakeWebRequest &request : m_requests)
        found << QString::fromUtf8(request.target);
    return found;
}
