// What the two halves of the bulk data channel share: the queue mutex, the pacing, the abort
// generation, the hand-off rule and the result codes of a stream check.
#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <QVector>

#include <atomic>

// Guards every queue of the bulk channel: the request manager's and its senders', the receive
// manager's and its workers', and the load monitor's pending table. Never taken twice by one
// thread: nothing that takes it is called while it is held.
extern QMutex phoneDataQueueMutex;

// The channel's intervals, in milliseconds. The defaults pace the phone the way the agent expects;
// tests and the benchmark shorten them.
struct BulkPacing
{
    int managerPassMs = 1000;     // request manager: one hand-off pass per interval
    int senderIdleMs = 1000;      // a sender whose next request is an empty record looks again after this
    int senderGapMs = 1000;       // a sender's pause after each exchange
    int connectMs = 30000;        // a connection to the agent must come up within this
    int readMs = 30000;           // an exchange fails when the agent stays silent this long
    int exchangeMs = 300000;      // and when it has not ended this long after its connection was asked for
    qint64 replyMaxBytes = qint64(256) << 20;   // a reply held longer than this fails its exchange
    qint64 itemMaxBytes = qint64(32) << 20;     // so does one stream item (photo, thumbnail, app icon)
    int receivePassMs = 100;      // receive manager: pause after a pass that handed items out
    int workerPauseMs = 300;      // a worker's pause after each whole reply (not after a stream's single items)
    int photoBatchGapMs = 1000;   // contact photos: one batch per interval
    int thumbnailBatchGapMs = 1000;   // thumbnails: one pair of batches per interval
    int monitorPassMs = 1000;     // load monitor: one look at the pending table per interval
    int abortPollMs = 50;         // how often a waiting exchange looks at its abort flag
    // Start-up loads: a page group still incomplete this long after the loads were asked for is
    // given up (its missing codes count as failed), so the rest of the session still starts.
    int pageGroupLimitMs = 600000;
};
BulkPacing bulkPacing();
void setBulkPacing(const BulkPacing &pacing);

// Grows by one with every reset of the channel (a phone change). An exchange or item that began
// under an older value belongs to the previous phone and is dropped.
extern std::atomic<quint64> bulkGeneration;

// Waits up to `ms` and returns early once `running` is cleared; whoever clears it calls
// bulkWakePauses(), so a pausing thread sleeps through the whole pause instead of polling.
void bulkPause(int ms, const std::atomic<bool> &running);
// Wakes every bulkPause() to look at its flag again: called after clearing a `running` flag.
void bulkWakePauses();
// An idle pass: waits, with phoneDataQueueMutex held by the caller, until new work or a stop wakes
// `wake`. There is no time limit: with no phone the channel's threads sleep until there is work,
// so whoever queues work or clears a running flag does it under the mutex and wakes the condition.
void bulkIdleWait(QWaitCondition &wake);

// Who hears that an awaited start-up load has been dealt with: the start-up load monitor registers
// itself when it is made. `failed` when the load's request failed or its reply could not be stored.
// Called from any thread that does not hold phoneDataQueueMutex.
class StartupLoadSink
{
public:
    virtual ~StartupLoadSink() = default;
    virtual void delTask(int code, bool failed) = 0;
    // An exchange found no agent at the other end: its connection was refused, or closed before
    // a byte of the reply. Whatever is still awaited from the agent cannot come.
    virtual void agentUnreachable() {}
};
void setStartupLoadSink(StartupLoadSink *sink);
// Tell the registered sink, if any.
void reportStartupLoad(int code, bool failed);
void reportAgentUnreachable();

// The hand-off rule of both managers: the candidate starts as the queue chosen for the previous
// item of the pass, bounded by its length; the queues are scanned in order and any strictly shorter
// one becomes the candidate. So the first of the shortest wins and a tie keeps the candidate.
int pickShortestQueue(const QVector<int> &queueLengths, int previous);

// What one read of a reply stream amounts to.
enum BulkCheck {
    BulkFailed = -1,     // error: close, nothing more queued
    BulkComplete = 0,    // the reply is complete: queue it, close
    BulkMore = 1,        // read on
    BulkItemReady = 2,       // one item is complete: queue it, clear the item fields, read on
    BulkFinished = 3,    // the stream has ended: close, nothing more queued
};
