// APCloseServer: on quit, tells the phone agent to close, from a thread of its own.
#pragma once

#include <QByteArray>
#include <QThread>

class APCloseServer : public QThread
{
    Q_OBJECT
public:
    explicit APCloseServer(QObject *parent = nullptr);

    // The text to send, e.g.
    //   [{"cmd":"close_server"}]$      a batch of one command, ended by "]$"
    void setRequest(const QByteArray &text) { m_request = text; }
    QByteArray request() const { return m_request; }

    // Waits for the connection and for the answer; 30 seconds each unless a test shortens them.
    void setTimeouts(int connectMsecs, int replyMsecs);

    // What the exchange did, for the log and the tests: connected, written, answer seen.
    bool connected() const { return m_connected; }
    bool written() const { return m_written; }

protected:
    // Connects to agentHost():agentPort, writes the request, waits for an answer and drops it.
    void run() override;

private:
    QByteArray m_request;
    int m_connectMsecs = 30000;
    int m_replyMsecs = 30000;
    bool m_connected = false;
    bool m_written = false;
};
