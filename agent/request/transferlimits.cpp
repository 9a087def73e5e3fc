#include "agent/request/transferlimits.h"

#include "agent/request/agentstate.h"
#include "agent/request/bulkchannel.h"
#include "core/syscfg.h"

namespace {
// A value of [SYSTEM] <SYSINFO> within [low, high], or nothing.
bool configured(const char *key, int low, int high, int &value)
{
    int read = 0;
    if (GetSysCfgInt("SYSTEM", "SYSINFO", key, read) != SysCfgOk || read < low || read > high)
        return false;
    value = read;
    return true;
}

constexpr qint64 mebibyte = qint64(1) << 20;
// A reply is held in one byte array, which ends short of 2 GiB.
constexpr int maxMebibytes = 2047;
} // namespace

void loadTransferLimits()
{
    BulkPacing pacing = bulkPacing();
    AgentTimeLimits limits = agentTimeLimits();
    int value = 0;
    if (configured("AGENTREPLYMAXMB", 1, maxMebibytes, value)) {
        pacing.replyMaxBytes = value * mebibyte;
        limits.replyMaxBytes = value * mebibyte;
    }
    if (configured("AGENTITEMMAXMB", 1, maxMebibytes, value))
        pacing.itemMaxBytes = value * mebibyte;
    if (configured("PUSHBUFFERMAXMB", 1, maxMebibytes, value))
        limits.pushBufferMaxBytes = value * mebibyte;
    if (configured("EXCHANGEMAXSEC", 1, 24 * 3600, value)) {
        pacing.exchangeMs = value * 1000;
        limits.exchangeMs = value * 1000;
    }
    setBulkPacing(pacing);
    setAgentTimeLimits(limits);
}
