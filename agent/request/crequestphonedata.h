// The request side of the bulk data channel: a manager that hands queued requests to five sender
// threads; each sender opens a fresh connection per request, writes it, and lets the stream
// processor of its code decide when the reply or an item of it is complete, which then goes to the
// receive side (CRecvPhoneDataManager).
#pragma once

#include "agent/request/bulkchannel.h"
#include "core/sessionrecords.h"

#include <QList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <vector>

class CProcessSocketData;
class QTcpSocket;

// A queued request and the channel generation it was queued under.
struct BulkRequest
{
    STUSKTREQ request;
    quint64 generation = 0;
};

class CRequestPhoneData : public QThread
{
    Q_OBJECT
public:
    CRequestPhoneData();
    ~CRequestPhoneData() override;

    // Queue work, with phoneDataQueueMutex held by the caller.
    void addRequest(const BulkRequest &request);
    int queueSize() const { return m_queue.size(); }
    // Empties the queue and sets the abort flag (mutex held by the caller).
    void clearQueue();

    void clearAbortFlag() { m_abort = false; }
    bool abortFlag() const { return m_abort.load(); }
    // Ends the loop at its next look; phoneDataQueueMutex held by the caller, so an idle sender
    // cannot miss the wake between its look at the flag and its wait.
    void stop()
    {
        m_running = false;
        m_wake.wakeAll();
        bulkWakePauses();
    }

    // One connection, one request, one reply stream. 0 when it ended as the stream wanted,
    // -1 on a failure (reported to the load monitor) and -2 when it was aborted (nothing reported).
    int exchange(const BulkRequest &request, STUSKTRES &result);

    // The stream processor of a command code (owned by the caller); null for the codes whose reply
    // is one message, which the default check completes.
    static CProcessSocketData *createProcessor(int code);
    // The default check: one message, complete at "}$" or "]$"; an error marker fails it.
    int checkReply(const QByteArray &chunk, STUSKTRES &result);

    // Requests handled so far (diagnostics, tests).
    int exchangesDone() const { return m_exchanges.load(); }

protected:
    void run() override;

private:
    bool aborted(quint64 generation) const;
    void removeRequest(const STUSKTREQ &handled);
    void fail(STUSKTRES &result, quint64 generation);
    // Ends an exchange that broke a limit: traced, the connection dropped, the request failed. -1.
    int giveUp(STUSKTRES &result, quint64 generation, const QString &why);

    QList<BulkRequest> m_queue;   // front = the request in progress
    QWaitCondition m_wake;         // new requests or a stop
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_exchanges{0};
    std::unique_ptr<QTcpSocket> m_socket;              // made in run(), in this thread
    std::unique_ptr<CProcessSocketData> m_processor;   // for the request in progress, if its code has one
    std::unique_ptr<CProcessSocketData> m_defaultCheck;   // the default check of the request in progress
    int m_itemsDelivered = 0;   // stream items handed out by the exchange in progress
};

class CRequestPhoneDataManager : public QThread
{
    Q_OBJECT
public:
    static constexpr int senderCount = 5;

    // The one manager, created on first use (not started).
    static CRequestPhoneDataManager *instance();

    // Appends a copy; any thread that does not hold phoneDataQueueMutex.
    void enqueue(const STUSKTREQ &request);
    // Empties every queue and aborts every exchange; phoneDataQueueMutex held by the caller.
    void clear();
    // Lets the senders work again after a clear().
    void clearAbortFlags();
    // Ends the manager's and the senders' loops; does not wait.
    void stop();
    // Waits for the manager and its senders; true when all have ended.
    bool waitAll(int msecs);

    CRequestPhoneData *sender(int index) const { return m_senders.at(size_t(index)).get(); }
    int queuedCount() const;   // requests not handed out yet (takes the mutex)

protected:
    void run() override;

private:
    CRequestPhoneDataManager();
    void handOut();

    QList<BulkRequest> m_queue;
    QWaitCondition m_wake;   // new requests or a stop
    std::vector<std::unique_ptr<CRequestPhoneData>> m_senders;
    std::atomic<bool> m_running{true};
};
