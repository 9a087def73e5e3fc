#include "agent/request/aplongconnection.h"

#include "agent/request/agentstate.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"

#include <QDateTime>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

namespace {
QMutex instanceMutex;
std::atomic<APLongConnection *> instancePointer{nullptr};

// {"cmd":"long_connection"}$   the agent answers with nothing but pushed messages, e.g.
// {"flag":7,"contacts":[{"id":"12","state":"2"}]}$
const QByteArray longConnectionCommand = QByteArrayLiteral("{\"cmd\":\"long_connection\"}$");

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

APLongConnection *APLongConnection::instance()
{
    APLongConnection *existing = instancePointer.load();
    if (existing)
        return existing;
    QMutexLocker lock(&instanceMutex);
    if (!instancePointer.load())
        instancePointer.store(new APLongConnection);
    return instancePointer.load();
}

APLongConnection::APLongConnection()
{
    registerSessionMetaTypes();
    result.code = CommandCode::TRADE_PHONE_ANDROID_LONG_CONNECTION;
}

APLongConnection::~APLongConnection()
{
    stop();
    wait();
}

void APLongConnection::stop()
{
    running = false;
    // Wakes the loop at once instead of at its next pass.
    QMutexLocker lock(&m_loopMutex);
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
}

void APLongConnection::resetConnection()
{
    m_resetRequested = true;
}

QString APLongConnection::phoneKey() const
{
    return currentDeviceInfo().info.device + QLatin1Char('@') + agentHost() + QLatin1Char(':')
        + QString::number(agentPort.load());
}

void APLongConnection::run()
{
    QTcpSocket tcp;
    QEventLoop loop;
    QTimer passTimer;
    QTimer connectTimer;
    socket = &tcp;
    pending.clear();
    m_connecting = false;
    m_retryDelayMs = 0;
    m_nextAttemptAt = 0;

    connectTimer.setSingleShot(true);
    connect(&connectTimer, &QTimer::timeout, this, [this] {
        if (m_connecting)
            connectionFailed();
    }, Qt::DirectConnection);
    connect(&tcp, &QAbstractSocket::connected, this, [this, &connectTimer] {
        connectTimer.stop();
        m_connecting = false;
        m_retryDelayMs = 0;
        if (socket->write(longConnectionCommand) != longConnectionCommand.size())
            dropConnection();
    }, Qt::DirectConnection);
    connect(&tcp, &QAbstractSocket::errorOccurred, this, [this] {
        if (m_connecting)
            connectionFailed();
    }, Qt::DirectConnection);
    connect(&tcp, &QIODevice::readyRead, this, [this] { readPushed(); }, Qt::DirectConnection);
    connect(&passTimer, &QTimer::timeout, this, [this, &loop, &connectTimer] {
        if (!running) {
            loop.quit();
            return;
        }
        pass();
        if (m_connecting && !connectTimer.isActive())
            connectTimer.start(agentTimeLimits().connectMs);
    }, Qt::DirectConnection);

    passTimer.start(agentTimeLimits().pollMs);
    QTimer::singleShot(0, &passTimer, [this, &loop, &connectTimer] {
        if (!running) {
            loop.quit();
            return;
        }
        pass();
        if (m_connecting)
            connectTimer.start(agentTimeLimits().connectMs);
    });
    {
        // Told to stop before the loop was known: it is not entered at all.
        QMutexLocker lock(&m_loopMutex);
        m_loop = &loop;
    }
    if (running)
        loop.exec();
    {
        QMutexLocker lock(&m_loopMutex);
        m_loop = nullptr;
    }

    tcp.disconnect(this);
    tcp.abort();
    socket = nullptr;
}

void APLongConnection::pass()
{
    // Another phone is selected now (or the agent moved): its changes must never be read for
    // the phone this connection reaches, so the old connection goes at once.
    if (m_resetRequested.exchange(false)
        || (socket->state() != QAbstractSocket::UnconnectedState && m_connectedPhone != phoneKey()))
        dropConnection();

    if (!longConnectionOn)
        return;

    if (socket->state() == QAbstractSocket::UnconnectedState) {
        if (now() < m_nextAttemptAt)
            return;
        // The messages that came whole in the read that carried the close; a cut one is dropped.
        if (socket->bytesAvailable() > 0)
            readPushed();
        pending.clear();
        m_connectedPhone = phoneKey();
        m_connecting = true;
        ++m_attempts;
        socket->connectToHost(agentHost(), quint16(agentPort.load()), QIODevice::ReadWrite);
        return;
    }
    // Data that waited while the connection was not wanted.
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() > 0)
        readPushed();
}

void APLongConnection::connectionFailed()
{
    m_connecting = false;
    socket->abort();
    // Refused or not up in time: try again later, each time waiting longer.
    const AgentTimeLimits limits = agentTimeLimits();
    m_retryDelayMs = m_retryDelayMs == 0 ? limits.pushRetryFirstMs : qMin(m_retryDelayMs * 2, limits.pushRetryMaxMs);
    m_nextAttemptAt = now() + m_retryDelayMs;
}

void APLongConnection::dropConnection()
{
    m_connecting = false;
    socket->abort();
    pending.clear();
}

void APLongConnection::readPushed()
{
    // While the connection is not wanted nothing is read; the data waits in the socket. Once the
    // agent has closed, what came before the close is still read: its whole messages count.
    if (!longConnectionOn)
        return;
    if (socket->state() != QAbstractSocket::ConnectedState && socket->bytesAvailable() <= 0)
        return;
    if (m_resetRequested.exchange(false) || m_connectedPhone != phoneKey()) {
        dropConnection();
        return;
    }
    const QByteArray bytes = socket->readAll();
    if (bytes.isEmpty())
        return;
    switch (pending.append(bytes, agentTimeLimits().pushBufferMaxBytes)) {
    case AgentMessageFramer::Appended:
        break;
    case AgentMessageFramer::AgentError:
        // The agent reported an error: drop everything; the next pass reconnects and asks again.
        dropConnection();
        return;
    case AgentMessageFramer::Overflow:
        // Bytes without end: no message can come of them. The next pass connects afresh.
        AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("push connection dropped: no message end in %1 bytes")
                                               .arg(agentTimeLimits().pushBufferMaxBytes));
        dropConnection();
        return;
    }
    for (const QByteArray &message : pending.takeMessages()) {
        // Handed on as the agent sent it, UTF-8: the processor decodes it whole, whatever the locale.
        result.reply = message;
        emit signalPushMessage(result);
    }
}
