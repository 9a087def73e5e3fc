/*
 * Sends one prepared request to the agent with blocking socket calls in its own thread; request
 * and timeouts are read there without a lock, so set them before start().
 */
#include "agent/request/apcloseserver.h"

#include "agent/request/agentrequestthread.h"
#include "core/phonestate.h"

#include <QTcpSocket>

APCloseServer::APCloseServer(QObject *parent)
    : QThread(parent)
{
}

void APCloseServer::setTimeouts(int connectMsecs, int replyMsecs)
{
    m_connectMsecs = connectMsecs;
    m_replyMsecs = replyMsecs;
}

void APCloseServer::setRequest(const QString &text)
{
    m_request = agentWireBytes(text);
}

void APCloseServer::slotSocketConnect(QString host, int port)
{
    // Null outside run(), so a call at such a time does nothing.
    if (m_socket)
        m_socket->connectToHost(host, quint16(port), QIODevice::ReadWrite);
}

void APCloseServer::run()
{
    QTcpSocket socket;
    m_socket = &socket;
    slotSocketConnect(agentHost(), agentPort.load());
    m_connected = socket.waitForConnected(m_connectMsecs);
    if (!m_connected) {
        m_socket = nullptr;
        return;
    }
    socket.write(m_request);
    // The connect limit bounds the write too: by default the waits add up to at most 3000 + 3000 +
    // 2000 + 1000 = 9000 ms.
    m_written = socket.waitForBytesWritten(m_connectMsecs);
    // The agent's answer carries nothing we use; wait for it so the agent sees an orderly close.
    if (socket.waitForReadyRead(m_replyMsecs))
        socket.readAll();
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    // The socket dies with this stack frame, so the pointer must not outlive it.
    m_socket = nullptr;
}
