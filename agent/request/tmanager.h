// The agent request facade the main window owns: every single request to the phone enters here
// and leaves as one STUSKTRES on signalRecieveMsg.
#pragma once

#include "agent/request/tamanager.h"

class TManager : public QObject
{
    Q_OBJECT
public:
    explicit TManager(QObject *parent = nullptr);

    // Passes agent requests (type 5000) on to the request manager; anything else is dropped.
    void send(const STUSKTREQ &request);

signals:
    void signalRecieveMsg(bool isError, STUSKTRES result);

private:
    TAManager m_taManager;
};
