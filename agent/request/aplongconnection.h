// The push connection: one long-lived connection on which the agent pushes its change messages
// (a contact, call log, message, group or app changed on the phone). Each message is handed on
// whole, in order of arrival, as one STUSKTRES with code 30024.
#pragma once

#include "agent/request/agentwire.h"
#include "core/sessionrecords.h"

#include <QMutex>
#include <QThread>

#include <atomic>

class QEventLoop;
class QTcpSocket;

class APLongConnection : public QThread
{
    Q_OBJECT
public:
    // The program's push connection, created on first use and kept until exit.
    static APLongConnection *instance();

    APLongConnection();
    ~APLongConnection() override;

    // Ends the thread as soon as its current step is over; does not wait.
    void stop();

    // Drops the open connection at the next pass (the selected phone changed); the connection is
    // made again once it is wanted. Callable from any thread.
    void resetConnection();

    // Connection attempts made so far (diagnostics and tests).
    int connectionAttempts() const { return m_attempts.load(); }

signals:
    // One pushed message, still escaped, ending in "$": code 30024, sequence 0. Emitted in the push
    // thread; the bulk channel's receive side takes it from here.
    void signalPushMessage(STUSKTRES message);

protected:
    void run() override;

private:
    void pass();
    void readPushed();
    void connectionFailed();
    void dropConnection();
    QString phoneKey() const;

    QTcpSocket *socket = nullptr;   // created in run(), belongs to the push thread
    STUSKTRES result;
    AgentMessageFramer pending;
    std::atomic<bool> running{true};
    std::atomic<bool> m_resetRequested{false};

    QString m_connectedPhone;       // the phone whose agent the open connection reaches
    bool m_connecting = false;
    int m_retryDelayMs = 0;
    qint64 m_nextAttemptAt = 0;
    std::atomic<int> m_attempts{0};

    QMutex m_loopMutex;
    QEventLoop *m_loop = nullptr;   // run()'s loop while it runs, for stop()
};
