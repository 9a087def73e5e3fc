// A stand-in for the web services the program talks to (the partner market's API, the maker's
// backend, the wallpaper and log services): an HTTP/1.1 server on 127.0.0.1 that answers by method,
// path and an optional part of the body, from routes a test adds or from fixture files, and records
// every request it receives. A route may answer late, never, or cut its body short.
//
// Fixture files (*.json in a folder) hold one route object or an array of them:
//   {"method":"POST","path":"/pc/api","match":"\"request\":\"detail\"","status":200,
//    "headers":{"X-Name":"value"},"body":"...","bodyFile":"detail.body","delayMs":0,
//    "silent":false,"cutAfter":-1,"ranges":false,"silentAfter":-1}
// A redirect is a route with status 301/302 and a "Location" header. Large bodies are written in
// pieces as the socket takes them, so a test may serve hundreds of megabytes.
// "match" is looked for in the raw body; "bodyFile" names a file beside the fixture.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QSslCertificate;
class QSslKey;
class QTcpServer;
class QTcpSocket;

struct FakeWebRoute
{
    QByteArray method = "POST";
    QByteArray path;             // the target's path, without the query
    QByteArray match;            // a part the raw body must hold; empty matches any body
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;             // wait before answering
    bool silent = false;         // never answer (the connection stays open)
    int cutAfter = -1;           // close the connection after this many body bytes
    bool ranges = false;         // honours "Range: bytes=a-[b]" with 206 and Content-Range
    int silentAfter = -1;        // send this many body bytes, then nothing more (the connection stays)

    static FakeWebRoute json(const QByteArray &path, const QByteArray &match, const QByteArray &body,
                             int status = 200);
};

struct FakeWebRequest
{
    QByteArray method;
    QByteArray target;           // as written in the request line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;             // the raw body bytes

    QByteArray path() const;
    bool hasHeader(const QByteArray &name) const;   // names compare without case
    QByteArray header(const QByteArray &name) const;
};

class FakeWebService : public QObject
{
    Q_OBJECT
public:
    explicit FakeWebService(QObject *parent = nullptr);
    ~FakeWebService() override;

    // Listens on 127.0.0.1; 0 picks a free port. Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    quint16 port() const;
    // "127.0.0.1:<port>", what the program's host settings take.
    QString hostAndPort() const;
    // Serves HTTPS from now on with the certificate and its key (before the first connection).
    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    // Stops listening and drops every connection (the next request is refused).
    void close();

    // A route added later wins over an earlier one that also matches.
    void addRoute(const FakeWebRoute &route);
    void clearRoutes();
    // Adds the routes of every *.json file of the folder; returns how many, -1 on a bad file.
    int loadFixtures(const QString &folder);

    QList<FakeWebRequest> requests() const { return m_requests; }
    // The requests' targets (path and query, "/search?q=..."), in order.
    QStringList targets() const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until the service has received count requests in all, or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived(const FakeWebRequest &request);

private:
    struct Connection;
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeWebRequest &request);
    const FakeWebRoute *routeFor(const FakeWebRequest &request) const;

    QTcpServer *m_server = nullptr;
    QList<FakeWebRoute> m_routes;
    QList<FakeWebRequest> m_requests;
    QList<QTcpSocket *> m_sockets;
};
