// The bulk channel's pacing for tests.
#pragma once

#include "agent/request/bulkchannel.h"

namespace testsupport {

// The bulk channel's intervals shrunk to milliseconds, with time limits generous enough for a busy
// machine, so tests of the channel run fast without waiting on the real pacing.
inline BulkPacing fastBulkPacing()
{
    BulkPacing pacing;
    pacing.managerPassMs = 5;
    pacing.senderIdleMs = 5;
    pacing.senderGapMs = 5;
    pacing.connectMs = 10000;
    pacing.readMs = 10000;
    pacing.receivePassMs = 2;
    pacing.workerPauseMs = 1;
    pacing.photoBatchGapMs = 20;
    pacing.thumbnailBatchGapMs = 20;
    pacing.monitorPassMs = 5;
    pacing.abortPollMs = 5;
    return pacing;
}

// The fast pacing with silence and exchange limits of ten minutes: in a test of a fault, only the
// fault may end an exchange, never a limit.
inline BulkPacing patientBulkPacing()
{
    BulkPacing pacing = fastBulkPacing();
    pacing.readMs = 600000;
    pacing.exchangeMs = 600000;
    return pacing;
}

} // namespace testsupport
