#include "agent/request/apcloseserver.h"

#include "app/phonestate.h"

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

void APCloseServer::run()
{
    QTcpSocket socket;
    socket.connectToHost(agentHost(), quint16(agentPort.load()));
    m_connected = socket.waitForConnected(m_connectMsecs);
    if (!m_connected)
        return;
    socket.write(m_request);
    m_written = socket.waitForBytesWritten(m_connectMsecs);
    // The agent's answer carries nothing we use; wait for it so the agent sees an orderly close.
    if (socket.waitForReadyRead(m_replyMsecs))
        socket.readAll();
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}
