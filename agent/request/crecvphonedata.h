// The receive side of the bulk data channel: complete replies and stream items from the senders and
// the push connection are queued here and handed to ten workers, which run the handler of each
// item's code and then tell the load monitor that a reply of that code has been dealt with.
#pragma once

#include "agent/request/bulkchannel.h"
#include "core/sessionrecords.h"

#include <QList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CHandleRecvData;

// One queued item; a failed request travels as an item without a handler, so the load monitor
// hears of it in the same way and order as of the replies.
struct BulkItem
{
    STUSKTRES item;
    bool failed = false;
    quint64 generation = 0;   // the channel generation it was queued under
};

// The handler of a bulk code, owned by the caller; null when the code has none. The creators that
// the subsystems registered are asked in the order they were added; a code of the channel whose
// handler no one has built yet gets a RecordingHandler.
using BulkHandlerCreator = CHandleRecvData *(*)(int code);
CHandleRecvData *createBulkHandler(int code);
// Registers a subsystem's handler creator (start-up); adding one twice changes nothing.
void addBulkHandlerCreator(BulkHandlerCreator creator);
// The codes the channel delivers to a handler.
bool isBulkHandlerCode(int code);
// Called, in the worker, when the handler of the picture list (30069) or the song list (30062) is
// made, before it runs: the phone session marks that list's load state as stored.
void setMediaHandlerHook(std::function<void(int code)> hook);
// Puts a creator in front of the built-in ones (tests); nullptr removes it again.
void setBulkHandlerOverride(std::function<CHandleRecvData *(int code)> creator);

class CRecvPhoneData : public QThread
{
    Q_OBJECT
public:
    CRecvPhoneData();
    ~CRecvPhoneData() override;

    // Queue work, with phoneDataQueueMutex held by the caller.
    void addItem(const BulkItem &item);
    int queueSize() const { return m_queue.size(); }
    // What the worker still has to get through before a new item: its queue and the item it is
    // handling (up to the end of its pause after it). phoneDataQueueMutex held by the caller.
    int load() const { return m_queue.size() + (m_busy ? 1 : 0); }
    void clearQueue();
    // Ends the loop at its next look; phoneDataQueueMutex held by the caller, so an idle worker
    // cannot miss the wake between its look at the flag and its wait.
    void stop()
    {
        m_running = false;
        m_wake.wakeAll();
        bulkWakePauses();
    }

    // Makes the handler of the item's code the current one: the previous one when it has that code,
    // else a new one (the previous one goes).
    void createHandler(const STUSKTRES &item);
    CHandleRecvData *handler() const { return m_handler.get(); }

    int itemsDone() const { return m_done.load(); }

protected:
    void run() override;

private:
    QList<BulkItem> m_queue;
    QWaitCondition m_wake;   // new work or a stop
    std::atomic<bool> m_running{true};
    bool m_busy = false;   // an item taken and not yet done; guarded by phoneDataQueueMutex
    std::atomic<int> m_done{0};
    std::unique_ptr<CHandleRecvData> m_handler;
    int m_handlerCode = 0;           // the code m_handler was made for
    int m_handlerMakersVersion = 0;  // and the handler creators it was made by
};

class CRecvPhoneDataManager : public QThread
{
    Q_OBJECT
public:
    static constexpr int workerCount = 10;
    // Pushed change messages all go to this worker, so they are applied one after another, in order;
    // it takes no other item, so a push never waits behind the loads.
    static constexpr int pushWorker = 0;

    static CRecvPhoneDataManager *instance();

    // Appends a copy; any thread that does not hold phoneDataQueueMutex.
    void enqueue(const STUSKTRES &item);
    // The same for an exchange of the given generation: dropped when the channel was reset since.
    void enqueueFrom(const STUSKTRES &item, quint64 generation);
    // A request that failed: the load monitor is told its code like a finished one, with the failure.
    void enqueueFailure(const STUSKTRES &item, quint64 generation);
    // Empties every queue and the item lists the handlers collect in (clear hooks);
    // phoneDataQueueMutex held by the caller.
    void clear();
    void stop();
    bool waitAll(int msecs);

    // Who hears that a code has been dealt with: the registered start-up load sink (the load
    // monitor) unless a test says otherwise.
    using LoadReporter = std::function<void(int code, bool failed)>;
    void setLoadReporter(LoadReporter reporter);
    // Work a reset must also undo, such as the handlers' collected photo and icon items. Called by
    // clear() with phoneDataQueueMutex held: a hook must not take it.
    void addClearHook(std::function<void()> hook);

    CRecvPhoneData *worker(int index) const { return m_workers.at(size_t(index)).get(); }
    int queuedCount() const;
    void report(int code, bool failed);

protected:
    void run() override;

private:
    CRecvPhoneDataManager();
    void append(const BulkItem &item, quint64 generation, bool checkGeneration);
    void handOut();

    QList<BulkItem> m_queue;
    QWaitCondition m_wake;   // new items or a stop
    std::vector<std::unique_ptr<CRecvPhoneData>> m_workers;
    std::atomic<bool> m_running{true};
    LoadReporter m_reporter;   // guarded by phoneDataQueueMutex
    QList<std::function<void()>> m_clearHooks;
};
