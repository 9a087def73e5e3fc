/*
 * Passes requests of type 5000 to the request manager and re-emits its results unchanged.
 */
#include "agent/request/tmanager.h"

TManager::TManager(QObject *parent)
    : QObject(parent)
{
    connect(&m_taManager, &TAManager::signalRecieveMsg, this, &TManager::signalRecieveMsg);
}

void TManager::send(const STUSKTREQ &request)
{
    if (request.type == 5000)
        m_taManager.send(request);
}
