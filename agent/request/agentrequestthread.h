// The request thread template: one thread per agent request, its own TCP connection to the agent,
// one STUSKTRES at most. Two styles: single-flight (one such thread talks to the agent at a time,
// guarded by agentBusy) and event loop (any number side by side).
#pragma once

#include "agent/request/agentwire.h"
#include "core/sessionrecords.h"
#include "core/workerregistry.h"

#include <QAbstractSocket>
#include <QThread>

class QEventLoop;
class QTcpSocket;
class QTimer;

class AgentRequestThread : public QThread
{
    Q_OBJECT
public:
    enum Style { SingleFlight, EventLoop };

    // Which request values the thread copies into its result before emitting, so the reply
    // processor knows what was asked without reading the agent's answer.
    enum Carry {
        CarryNothing,
        CarryArguments,             // argument list = the request's arguments
        CarryFirstArgument,         // first text = argument 0
        CarryFirstTwoArguments,     // first text = argument 0, second text = argument 1
        CarryExtra,                 // argument list = the request's extra list
        CarryExtraAndThirdArgument, // argument list = extra, first text = argument 2
    };

    // What the thread sends when the agent answers {"state":"ready"}.
    enum Step {
        NoSteps,
        SendSecondArgument,   // argument 1, already escaped and ending in "$"
        SendPhotoFile,        // the file named by extra[1], escaped byte by byte, then "$"
    };

    ~AgentRequestThread() override;

    // Stores the request; the result takes its sequence and the low 32 bits of its code.
    void setRequest(const STUSKTREQ &request);
    const STUSKTREQ &request() const { return m_request; }

    // Request threads created and not yet through their run() (for the shutdown path and for tests).
    static int activeCount();

signals:
    void signalRecieveMsg(bool isError, STUSKTRES result);
    void signalConnect(QString host, int port);

public slots:
    void slotSocketConnect(QString host, int port);
    void slotSocketConneced();
    void slotSocketDisConneced();
    void slotSocketErr(QAbstractSocket::SocketError error);
    void slotSocketSendData(QString text);
    void slotSocketReciveData();

protected:
    // firstItem: the first element of the request's arguments is sent on connecting instead of its text.
    AgentRequestThread(Style style, Carry carry, Step step = NoSteps, bool firstItem = false);

    void run() override;

    // One chunk of the agent's answer. The default is the reply check (with the ready hand-shake
    // for stepwise threads); the transfer exchanges replace it.
    virtual void handleChunk(const QByteArray &chunk);

    // Ends the exchange: copies the carried fields, closes the socket, emits the result when asked
    // and leaves the thread's event loop. Later calls do nothing.
    void finish(bool isError, bool emitResult);

    // Writes raw bytes, all in one write, and restarts the silence limit.
    void writeBytes(const QByteArray &bytes);
    // Writes a piece of a stream: straight into the kernel's send buffer while the socket's own
    // buffer is empty, so the bytes are not copied once more on their way; what the kernel does not
    // take now is queued as writeBytes queues it (and announced by bytesWritten once it went out).
    void writeStreamed(const QByteArray &bytes);

    STUSKTRES &result() { return m_result; }
    QTcpSocket *socket() const { return m_socket; }

private:
    void exchange();
    void copyCarriedFields();
    void onSilence();
    void onConnectTimeout();

    const Style m_style;
    const Carry m_carry;
    const Step m_step;
    const bool m_firstItem;

    QTcpSocket *m_socket = nullptr;   // lives on run()'s stack, in this thread
    STUSKTREQ m_request;
    STUSKTRES m_result;
    bool done = false;
    int attemptsLeft = 0;
    bool connected = false;

    bool m_finished = false;
    bool m_countedOut = false;
    AgentReplyCheck m_check;
    QEventLoop *m_loop = nullptr;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_silenceTimer = nullptr;
    // Told at quit: no exchange starts any more, and one under way leaves its event loop at once
    // (without a result).
    TrackedWorker m_tracked{this, QStringLiteral("agent request thread")};
};

// The agent text written to the wire: passed through the system code page (characters it cannot
// hold are replaced) and sent as UTF-8.
QByteArray agentWireBytes(const QString &text);
