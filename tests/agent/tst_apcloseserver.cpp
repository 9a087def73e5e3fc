// The close request to the phone agent: sent, answered or not, and given up on without a peer.
#include "agent/request/apcloseserver.h"
#include "core/phonestate.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Runs APCloseServer as a thread against a QTcpServer on the loopback address and checks its
// connected() and written() results once it has finished. The fake peer lives on the test's own
// thread, so it accepts and answers only while that thread's event loop runs, which the signal
// spy's wait provides. Host and port must be set before the thread starts.
class ApCloseServerTest : public QObject
{
    Q_OBJECT

private slots:
    void exchange_data();
    void exchange();
};

void ApCloseServerTest::exchange_data()
{
    QTest::addColumn<QString>("peer");  // "answers", "silent" or "none"
    QTest::addColumn<bool>("connected");
    QTest::newRow("the agent answers") << "answers" << true;
    QTest::newRow("the agent stays silent: gives up after the reply wait") << "silent" << true;
    QTest::newRow("nothing listens") << "none" << false;
}

void ApCloseServerTest::exchange()
{
    QFETCH(QString, peer);
    QFETCH(bool, connected);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            received += socket->readAll();
            if (peer == QLatin1String("answers") && received.endsWith('$'))
                socket->write("{\"state\":\"success\"}$");
        });
    });
    // The port is read before the server may close, because a closed server reports 0. Closing it
    // then leaves a port with no listener.
    const quint16 port = server.serverPort();
    if (peer == QLatin1String("none"))
        server.close();
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = port;

    APCloseServer thread;
    thread.setRequest("[{\"cmd\":\"close_server\"}]$");
    thread.setTimeouts(2000, peer == QLatin1String("silent") ? 100 : 5000);
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(thread.connected(), connected);
    // A silent peer still counts as written: sending the request does not depend on an answer.
    QCOMPARE(thread.written(), connected);
    if (connected)
        QTRY_COMPARE(received, QByteArray("[{\"cmd\":\"close_server\"}]$"));
}

QTEST_MAIN(ApCloseServerTest)
#include "tst_apcloseserver.moc"
