#include "agent/request/agentstate.h"

#include "agent/request/aplongconnection.h"
#include "core/filehelpers.h"

#include <QMutex>
#include <QMutexLocker>

std::atomic<bool> agentBusy{false};
std::atomic<int> agentConnectRetries{1};
std::atomic<bool> transferRunFlags[TransferKindCount] = {};
std::atomic<bool> longConnectionOn{false};

namespace {
QMutex stateMutex;
AgentTimeLimits limits;
} // namespace

// One folder with the restore screen's: what the user picked there is what the restores read.
QString importFilePath()
{
    return restorePath();
}

void setImportFilePath(const QString &path)
{
    setRestorePath(path);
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
