#include "agent/request/agentstate.h"

#include "agent/request/aplongconnection.h"

#include <QMutex>
#include <QMutexLocker>

std::atomic<bool> agentBusy{false};
std::atomic<int> agentConnectRetries{1};
std::atomic<bool> transferRunFlags[TransferKindCount] = {};
std::atomic<bool> longConnectionOn{false};

namespace {
QMutex stateMutex;
QString importFolder;
AgentTimeLimits limits;
} // namespace

QString importFilePath()
{
    QMutexLocker lock(&stateMutex);
    return importFolder;
}

void setImportFilePath(const QString &path)
{
    QMutexLocker lock(&stateMutex);
    importFolder = path;
}

AgentTimeLimits agentTimeLimits()
{
    QMutexLocker lock(&stateMutex);
    return limits;
}

void setAgentTimeLimits(const AgentTimeLimits &newLimits)
{
    QMutexLocker lock(&stateMutex);
    limits = newLimits;
}

void resetAgentTransportState()
{
    agentBusy = false;
    longConnectionOn = false;
    // The push connection reaches the old phone's agent: it goes, and is made again when wanted.
    APLongConnection::instance()->resetConnection();
}
