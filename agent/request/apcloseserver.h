// APCloseServer: on quit, tells the phone agent to close, from a thread of its own.
#pragma once

#include "core/workerregistry.h"

#include <QByteArray>
#include <QString>
#include <QThread>

class QTcpSocket;

class APCloseServer : public QThread
{
    Q_OBJECT
public:
    explicit APCloseServer(QObject *parent = nullptr);

    // The text to send, e.g.
    //   [{"cmd":"close_server"}]$      a batch of one command, ended by "]$"
    void setRequest(const QByteArray &text) { m_request = text; }
    // The text as the request threads send theirs (through the locale's code page, as UTF-8).
    void setRequest(const QString &text);
    void setRequest(const char *text) { m_request = QByteArray(text); }
    QByteArray request() const { return m_request; }

    // Waits for the connection and for the answer. Quitting waits for this thread, so both are
    // short: the agent is on the loopback forward or the local network and answers at once or never.
    void setTimeouts(int connectMsecs, int replyMsecs);
    static constexpr int defaultConnectMsecs = 3000;
    static constexpr int defaultReplyMsecs = 2000;

    // What the exchange did, for the log and the tests: connected, written, answer seen.
    bool connected() const { return m_connected; }
    bool written() const { return m_written; }

public slots:
    // Connects the exchange's socket (run() calls it in this thread).
    void slotSocketConnect(QString host, int port);

protected:
    // Connects to agentHost():agentPort, writes the request, waits for an answer and drops it.
    void run() override;

private:
    QByteArray m_request;
    int m_connectMsecs = defaultConnectMsecs;
    int m_replyMsecs = defaultReplyMsecs;
    QTcpSocket *m_socket = nullptr;   // only while run() runs
    bool m_connected = false;
    bool m_written = false;
    TrackedWorker m_tracked{this, QStringLiteral("agent close request (APCloseServer)")};
};
