// The request manager: turns each agent request into a request thread of its code and relays
// every thread's result, one at a time, in the GUI thread.
#pragma once

#include "core/sessionrecords.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>

#include <functional>

class AgentRequestThread;

class TAManager : public QObject
{
    Q_OBJECT
public:
    using ThreadFactory = std::function<AgentRequestThread *()>;

    explicit TAManager(QObject *parent = nullptr);

    // Starts the request thread of the request's code; codes above 160010, with high bits set or
    // without a thread class start nothing. Returns at once.
    void send(const STUSKTREQ &request);

    // The thread class of a code. The single commands' classes are known from the start; the
    // transfer exchanges add theirs here.
    static void registerThreadClass(int code, ThreadFactory factory);
    static bool hasThreadClass(int code);

signals:
    void signalRecieveMsg(bool isError, STUSKTRES result);

public slots:
    void slotRecieveMsg(bool isError, STUSKTRES result);

private:
    // Guards the queue of results waiting to be relayed. It is never held while a result
    // travels on, so a receiver that spins an event loop cannot deadlock the relay.
    QMutex m_relayMutex;
    QList<QPair<bool, STUSKTRES>> m_waiting;
    bool m_relaying = false;
};
