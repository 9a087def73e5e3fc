#include "agent/request/agentrequestthread.h"

#include "agent/request/agentstate.h"
#include "core/phonestate.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QFile>
#include <QTcpSocket>
#include <QTextCodec>
#include <QTimer>

#include <atomic>

#include <sys/socket.h>

namespace {
std::atomic<int> activeThreads{0};
} // namespace

int AgentRequestThread::activeCount()
{
    return activeThreads.load();
}

QByteArray agentWireBytes(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForLocale();
    return codec->toUnicode(codec->fromUnicode(text)).toUtf8();
}

AgentRequestThread::AgentRequestThread(Style style, Carry carry, Step step, bool firstItem)
    : m_style(style)
    , m_carry(carry)
    , m_step(step)
    , m_firstItem(firstItem)
    , m_check(step != NoSteps)
{
    registerSessionMetaTypes();
    // Counted from creation, so a thread that has not been scheduled yet is not missed.
    ++activeThreads;
}

AgentRequestThread::~AgentRequestThread()
{
    // Deleted through finished(): run() has returned, so the thread is no longer running.
    wait();
    if (!m_countedOut) {
        m_countedOut = true;
        --activeThreads;
    }
}

void AgentRequestThread::setRequest(const STUSKTREQ &request)
{
    m_request = request;
    m_result.sequence = request.sequence;
    m_result.code = int(quint32(quint64(request.code) & 0xffffffffu));
}

void AgentRequestThread::run()
{
    const int pollMs = agentTimeLimits().pollMs;
    bool tookAgent = false;
    if (m_style == SingleFlight) {
        // Take the agent: one atomic test-and-set, so of several waiting threads exactly one wins.
        while (!isInterruptionRequested()) {
            msleep(pollMs);
            bool expected = false;
            if (agentBusy.compare_exchange_strong(expected, true)) {
                tookAgent = true;
                break;
            }
        }
        if (tookAgent)
            msleep(pollMs);
    }
    if (!isInterruptionRequested() && (m_style != SingleFlight || tookAgent))
        exchange();
    if (tookAgent) {
        agentBusy = false;
        msleep(pollMs);
    }
    if (!m_countedOut) {
        m_countedOut = true;
        --activeThreads;
    }
}

void AgentRequestThread::exchange()
{
    const AgentTimeLimits limits = agentTimeLimits();
    QTcpSocket socket;
    QEventLoop loop;
    QTimer connectTimer;
    QTimer silenceTimer;
    QTimer exchangeTimer;
    m_socket = &socket;
    m_loop = &loop;
    m_connectTimer = &connectTimer;
    m_silenceTimer = &silenceTimer;
    m_finished = false;
    done = false;
    connected = false;
    attemptsLeft = agentConnectRetries;
    m_check = AgentReplyCheck(m_step != NoSteps, limits.replyMaxBytes);

    connectTimer.setSingleShot(true);
    connectTimer.setInterval(limits.connectMs);
    silenceTimer.setSingleShot(true);
    silenceTimer.setInterval(limits.replyIdleMs);
    connect(&connectTimer, &QTimer::timeout, this, [this] { onConnectTimeout(); }, Qt::DirectConnection);
    connect(&silenceTimer, &QTimer::timeout, this, [this] { onSilence(); }, Qt::DirectConnection);
    // The silence limit starts again with every read: an agent trickling its reply a byte at a
    // time is ended by this one, which runs from the start of the exchange.
    exchangeTimer.setSingleShot(true);
    connect(&exchangeTimer, &QTimer::timeout, this, [this] { onSilence(); }, Qt::DirectConnection);
    exchangeTimer.start(limits.exchangeMs);

    // The socket lives in this thread; its slots run here too.
    connect(&socket, &QAbstractSocket::errorOccurred, this, &AgentRequestThread::slotSocketErr, Qt::DirectConnection);
    connect(&socket, &QAbstractSocket::connected, this, &AgentRequestThread::slotSocketConneced, Qt::DirectConnection);
    connect(&socket, &QIODevice::readyRead, this, &AgentRequestThread::slotSocketReciveData, Qt::DirectConnection);
    connect(&socket, &QAbstractSocket::disconnected, this, &AgentRequestThread::slotSocketDisConneced, Qt::DirectConnection);
    connect(this, &AgentRequestThread::signalConnect, this, &AgentRequestThread::slotSocketConnect, Qt::DirectConnection);

    if (attemptsLeft > 0) {
        --attemptsLeft;
        emit signalConnect(agentHost(), agentPort.load());
        if (!m_finished)
            loop.exec();
    }

    exchangeTimer.stop();
    socket.disconnect(this);
    socket.abort();
    m_socket = nullptr;
    m_loop = nullptr;
    m_connectTimer = nullptr;
    m_silenceTimer = nullptr;
}

void AgentRequestThread::slotSocketConnect(QString host, int port)
{
    if (!m_socket)
        return;
    m_connectTimer->start();
    m_socket->connectToHost(host, quint16(port), QIODevice::ReadWrite);
}

void AgentRequestThread::slotSocketConneced()
{
    connected = true;
    attemptsLeft = 0;
    m_connectTimer->stop();
    m_silenceTimer->start();
    slotSocketSendData(m_firstItem ? m_request.arguments.value(0) : m_request.text);
}

void AgentRequestThread::slotSocketDisConneced()
{
    done = true;
}

void AgentRequestThread::slotSocketErr(QAbstractSocket::SocketError)
{
    if (m_finished)
        return;
    if (!connected && attemptsLeft > 0) {
        --attemptsLeft;
        m_socket->abort();
        emit signalConnect(agentHost(), agentPort.load());
        return;
    }
    // Refused, unreachable, or closed before the reply was complete: the event-loop threads
    // report an error, the single-flight threads end without a word.
    finish(true, m_style == EventLoop);
}

void AgentRequestThread::onConnectTimeout()
{
    if (!connected)
        slotSocketErr(QAbstractSocket::SocketTimeoutError);
}

void AgentRequestThread::onSilence()
{
    // The agent holds the connection open but has stopped answering, or has not finished in time.
    if (!m_finished) {
        m_result.reply = m_check.reply();
        finish(true, true);
    }
}

void AgentRequestThread::slotSocketSendData(QString text)
{
    writeBytes(agentWireBytes(text));
}

void AgentRequestThread::writeBytes(const QByteArray &bytes)
{
    if (!m_socket)
        return;
    m_socket->write(bytes);
    m_silenceTimer->start();
}

void AgentRequestThread::writeStreamed(const QByteArray &bytes)
{
    if (!m_socket)
        return;
    qint64 sent = 0;
    if (m_socket->bytesToWrite() == 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        // A full buffer (EAGAIN) or a broken line leaves the bytes to the socket, which reports
        // the error as for any write.
        const ssize_t n = ::send(int(m_socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        sent = qMax<qint64>(0, n);
    }
    if (sent < bytes.size())
        m_socket->write(bytes.constData() + sent, bytes.size() - sent);
    m_silenceTimer->start();
}

void AgentRequestThread::slotSocketReciveData()
{
    if (!m_socket || m_finished)
        return;
    const QByteArray chunk = m_socket->readAll();
    if (chunk.isEmpty())
        return;
    m_silenceTimer->start();
    handleChunk(chunk);
}

void AgentRequestThread::handleChunk(const QByteArray &chunk)
{
    switch (m_check.feed(chunk)) {
    case AgentReplyCheck::More:
        break;
    case AgentReplyCheck::Complete:
        m_result.reply = m_check.reply();
        finish(false, true);
        break;
    case AgentReplyCheck::Failed:
        m_result.reply = m_check.reply();
        finish(true, true);
        break;
    case AgentReplyCheck::TooLarge:
        // An agent that never ends its reply: what it sent is dropped, the exchange fails.
        m_result.reply.clear();
        finish(true, true);
        break;
    case AgentReplyCheck::DoneOnly:
        finish(false, false);
        break;
    case AgentReplyCheck::Ready:
        if (m_step == SendSecondArgument) {
            slotSocketSendData(m_request.arguments.value(1));
        } else if (m_step == SendPhotoFile) {
            // A file that cannot be read sends a lone "$"; the agent's answer decides the result.
            QFile file(m_request.extra.value(1));
            QByteArray bytes;
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            writeBytes(escapeAgentBytes(bytes));
        }
        break;
    }
}

void AgentRequestThread::copyCarriedFields()
{
    if (m_style != EventLoop)
        return;
    switch (m_carry) {
    case CarryNothing:
        break;
    case CarryArguments:
        m_result.args = m_request.arguments;
        break;
    case CarryFirstArgument:
        m_result.text = m_request.arguments.value(0);
        break;
    case CarryFirstTwoArguments:
        m_result.text = m_request.arguments.value(0);
        m_result.extra = m_request.arguments.value(1);
        break;
    case CarryExtra:
        m_result.args = m_request.extra;
        break;
    case CarryExtraAndThirdArgument:
        m_result.args = m_request.extra;
        m_result.text = m_request.arguments.value(2);
        break;
    }
}

void AgentRequestThread::finish(bool isError, bool emitResult)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_connectTimer)
        m_connectTimer->stop();
    if (m_silenceTimer)
        m_silenceTimer->stop();
    copyCarriedFields();
    if (m_socket)
        m_socket->abort();
    if (emitResult)
        emit signalRecieveMsg(isError, m_result);
    if (m_loop)
        m_loop->quit();
}
