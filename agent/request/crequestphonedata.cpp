#include "agent/request/crequestphonedata.h"

#include "agent/request/bulkchannel.h"
#include "agent/request/bulkstream.h"
#include "agent/request/crecvphonedata.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTcpSocket>

#include <functional>
#include <limits>
#include <mutex>

namespace {

constexpr qint64 readBufferBytes = 1 << 20;

// Writes through the exchange's socket and hands finished items to the receive side, as long as
// the exchange still belongs to the current phone.
class SenderPeer : public BulkStreamPeer
{
public:
    SenderPeer(QTcpSocket *socket, quint64 generation, std::function<bool()> keepWaiting = {})
        : m_socket(socket), m_generation(generation), m_keepWaiting(std::move(keepWaiting)) {}

    void write(const QByteArray &bytes) override
    {
        m_socket->write(bytes);
        m_socket->flush();
    }
    void deliver(const STUSKTRES &item) override
    {
        CRecvPhoneDataManager::instance()->enqueueFrom(item, m_generation);
    }
    bool keepWaiting() const override { return !m_keepWaiting || m_keepWaiting(); }

private:
    QTcpSocket *m_socket;
    quint64 m_generation;
    std::function<bool()> m_keepWaiting;
};

} // namespace

CRequestPhoneData::CRequestPhoneData() = default;

CRequestPhoneData::~CRequestPhoneData()
{
    m_abort = true;
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        stop();
    }
    wait();
}

void CRequestPhoneData::addRequest(const BulkRequest &request)
{
    m_queue.append(request);
    m_wake.wakeOne();
}

void CRequestPhoneData::clearQueue()
{
    m_queue.clear();
    m_abort = true;
}

bool CRequestPhoneData::aborted(quint64 generation) const
{
    return m_abort.load() || !m_running.load() || bulkGeneration.load() != generation;
}

void CRequestPhoneData::removeRequest(const STUSKTREQ &handled)
{
    QMutexLocker lock(&phoneDataQueueMutex);
    for (int i = 0; i < m_queue.size(); ++i) {
        const STUSKTREQ &queued = m_queue.at(i).request;
        if (queued.sequence == handled.sequence && queued.code == handled.code) {
            m_queue.removeAt(i);
            return;
        }
    }
}

void CRequestPhoneData::run()
{
    m_socket.reset(new QTcpSocket);
    // What is not read yet waits in the system's buffers, not ours: a sender busy storing rows
    // holds at most this much, and the agent waits.
    m_socket->setReadBufferSize(readBufferBytes);
    while (m_running) {
        BulkRequest next;
        {
            QMutexLocker lock(&phoneDataQueueMutex);
            if (m_queue.isEmpty()) {
                if (m_running)
                    bulkIdleWait(m_wake);
                continue;
            }
            next = m_queue.first();
        }
        if (next.request.type == 0) {
            bulkPause(bulkPacing().senderIdleMs, m_running);
            continue;
        }
        m_processor.reset(createProcessor(int(next.request.code)));
        STUSKTRES result;
        exchange(next, result);
        removeRequest(next.request);
        m_processor.reset();
        ++m_exchanges;
        bulkPause(bulkPacing().senderGapMs, m_running);
    }
    m_socket.reset();
}

CProcessSocketData *CRequestPhoneData::createProcessor(int code)
{
    CProcessSocketData *processor = createBulkProcessor(code);
    if (dynamic_cast<CDefaultReplyCheck *>(processor)) {
        delete processor;
        return nullptr;
    }
    return processor;
}

int CRequestPhoneData::checkReply(const QByteArray &chunk, STUSKTRES &result)
{
    if (!m_defaultCheck)
        m_defaultCheck.reset(new CDefaultReplyCheck);
    // The default check neither writes nor hands out items.
    struct NoPeer : BulkStreamPeer
    {
        void write(const QByteArray &) override {}
        void deliver(const STUSKTRES &) override {}
    } none;
    return m_defaultCheck->process(none, chunk, result);
}

namespace {

// The app icons' stream ends with a closing record, also when it breaks off: no header, and the
// number of icons the stream handed out in its text. The workers may handle the records in any
// order; with the number the icon processor finishes the load once it has seen that many icons,
// even when the phone sent fewer icons than it has apps.
void deliverIconStreamEnd(BulkStreamPeer &peer, STUSKTRES result, int items)
{
    result.data.clear();
    result.reply = QByteArrayLiteral("{\"state\":\"success\"}");
    result.text = QString::number(items);
    peer.deliver(result);
}

} // namespace

void CRequestPhoneData::fail(STUSKTRES &result, quint64 generation)
{
    // What the stream began (a table's open transaction) is let go before anyone hears of the failure.
    if (m_processor)
        m_processor->abandon();
    // A page waits for every code it asked for: a failed request counts as done, with its failure.
    // The ids of a photo or thumbnail stream that never came count as empty items.
    if (isItemStreamCode(result.code)) {
        SenderPeer peer(m_socket.get(), generation);
        CProcessItemStream::deliverMissing(peer, result);
    } else if (result.code == CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS) {
        SenderPeer peer(m_socket.get(), generation);
        deliverIconStreamEnd(peer, result, m_itemsDelivered);
    }
    CRecvPhoneDataManager::instance()->enqueueFailure(result, generation);
}

int CRequestPhoneData::giveUp(STUSKTRES &result, quint64 generation, const QString &why)
{
    AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("bulk request %1 given up: %2").arg(result.code).arg(why));
    m_socket->abort();
    result.reply.clear();
    result.data.clear();
    fail(result, generation);
    return -1;
}

int CRequestPhoneData::exchange(const BulkRequest &queued, STUSKTRES &result)
{
    const STUSKTREQ &request = queued.request;
    const quint64 generation = queued.generation;
    result.sequence = request.sequence;
    result.code = int(request.code);
    result.args = request.arguments;
    // Each item of a photo or thumbnail stream says how many its request asked for, so the
    // receive side knows when the last of them has been handled, in whatever order they are.
    if (isItemStreamCode(result.code))
        result.extra = QString::number(request.arguments.size());
    m_defaultCheck.reset();
    m_itemsDelivered = 0;
    if (!m_socket) {
        m_socket.reset(new QTcpSocket);
        m_socket->setReadBufferSize(readBufferBytes);
    }
    QTcpSocket *socket = m_socket.get();
    const BulkPacing pacing = bulkPacing();
    const int slice = qMax(1, pacing.abortPollMs);

    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    // A timed-out waitForConnected gives the attempt up, so the wait cannot be cut into slices to
    // look at the abort flag: a small event loop waits for the connection, an error, the time limit
    // or an abort instead.
    QElapsedTimer timer;
    timer.start();
    // The silence limit starts again with every read; this one bounds the whole exchange, so an
    // agent trickling its reply cannot hold the sender and the requests queued behind it.
    QElapsedTimer total;
    total.start();
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(slice);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (aborted(generation) || timer.elapsed() >= pacing.connectMs)
                loop.quit();
        });
        QObject::connect(socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        socket->connectToHost(agentHost(), quint16(agentPort.load()), QIODevice::ReadWrite);
        if (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState) {
            poll.start();
            loop.exec();
        }
        QObject::disconnect(socket, nullptr, &loop, nullptr);
    }
    if (aborted(generation)) {
        socket->abort();
        return -2;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        fail(result, generation);
        reportAgentUnreachable();
        return -1;
    }

    if (socket->write(request.text.toUtf8()) < 0) {
        socket->abort();
        fail(result, generation);
        return -1;
    }
    socket->flush();

    // Waiting inside the exchange (a table pull for the database) counts against its overall limit.
    SenderPeer peer(socket, generation, [&] { return !aborted(generation) && total.elapsed() < pacing.exchangeMs; });
    timer.restart();
    bool heard = false;   // a byte of the reply arrived: an agent is there
    QByteArray chunk;
    for (;;) {
        if (aborted(generation)) {
            socket->abort();
            return -2;
        }
        if (total.elapsed() >= pacing.exchangeMs)
            return giveUp(result, generation, QStringLiteral("did not end within %1 ms").arg(pacing.exchangeMs));
        if (socket->bytesAvailable() <= 0 && !socket->waitForReadyRead(slice)) {
            const bool gone = socket->state() != QAbstractSocket::ConnectedState
                || socket->error() != QAbstractSocket::SocketTimeoutError;
            if (socket->bytesAvailable() <= 0) {
                if (gone || timer.elapsed() >= pacing.readMs) {
                    socket->abort();
                    fail(result, generation);
                    // Closed before a byte: an adb forward whose agent is gone does just that.
                    if (gone && !heard)
                        reportAgentUnreachable();
                    return -1;
                }
                continue;
            }
        }
        // Read into one buffer for the whole exchange: a fresh one for every read of a long
        // stream cost an allocation and its first-touch page faults each time.
        chunk.resize(int(qMin<qint64>(socket->bytesAvailable(), std::numeric_limits<int>::max() / 2)));
        const qint64 got = socket->read(chunk.data(), chunk.size());
        chunk.resize(got > 0 ? int(got) : 0);
        heard = true;
        timer.restart();
        const int check = m_processor ? m_processor->process(peer, chunk, result) : checkReply(chunk, result);
        // An agent that never sends the end of a reply or of an item must not fill the memory.
        const qint64 held = m_processor ? m_processor->heldBytes(result) : result.reply.size() + result.data.size();
        if (held > pacing.replyMaxBytes)
            return giveUp(result, generation, QStringLiteral("reply over %1 bytes").arg(pacing.replyMaxBytes));
        if (m_processor && m_processor->itemBytes() > pacing.itemMaxBytes)
            return giveUp(result, generation, QStringLiteral("stream item over %1 bytes").arg(pacing.itemMaxBytes));
        switch (check) {
        case BulkComplete:
            if (result.code == CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS && result.data.isEmpty())
                result.text = QString::number(m_itemsDelivered);   // the stream's closing record
            peer.deliver(result);
            socket->abort();
            return 0;
        case BulkItemReady:
            peer.deliver(result);
            ++m_itemsDelivered;
            result.data.clear();
            result.reply.clear();
            result.text.clear();
            break;
        case BulkFinished:
            if (result.code == CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS)
                deliverIconStreamEnd(peer, result, m_itemsDelivered);
            socket->abort();
            return 0;
        case BulkFailed:
            socket->abort();
            if (total.elapsed() >= pacing.exchangeMs)
                return giveUp(result, generation, QStringLiteral("did not end within %1 ms").arg(pacing.exchangeMs));
            fail(result, generation);
            return -1;
        default:
            break;
        }
    }
}

namespace {
std::mutex requestManagerMutex;
std::atomic<CRequestPhoneDataManager *> requestManager{nullptr};
} // namespace

CRequestPhoneDataManager *CRequestPhoneDataManager::instance()
{
    if (CRequestPhoneDataManager *existing = requestManager.load())
        return existing;
    std::lock_guard<std::mutex> lock(requestManagerMutex);
    if (!requestManager.load())
        requestManager = new CRequestPhoneDataManager;   // kept until exit
    return requestManager.load();
}

CRequestPhoneDataManager::CRequestPhoneDataManager()
{
    for (int i = 0; i < senderCount; ++i)
        m_senders.emplace_back(new CRequestPhoneData);
}

void CRequestPhoneDataManager::enqueue(const STUSKTREQ &request)
{
    QMutexLocker lock(&phoneDataQueueMutex);
    m_queue.append(BulkRequest{request, bulkGeneration.load()});
    m_wake.wakeOne();
}

void CRequestPhoneDataManager::clear()
{
    m_queue.clear();
    ++bulkGeneration;
    for (const auto &sender : m_senders)
        sender->clearQueue();
}

void CRequestPhoneDataManager::clearAbortFlags()
{
    for (const auto &sender : m_senders)
        sender->clearAbortFlag();
}

void CRequestPhoneDataManager::stop()
{
    QMutexLocker lock(&phoneDataQueueMutex);
    m_running = false;
    m_wake.wakeAll();
    bulkWakePauses();
    for (const auto &sender : m_senders)
        sender->stop();
}

bool CRequestPhoneDataManager::waitAll(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    bool ended = wait(ulong(qMax(0, msecs)));
    for (const auto &sender : m_senders)
        ended = sender->wait(ulong(qMax<qint64>(0, msecs - timer.elapsed()))) && ended;
    return ended;
}

int CRequestPhoneDataManager::queuedCount() const
{
    QMutexLocker lock(&phoneDataQueueMutex);
    return m_queue.size();
}

void CRequestPhoneDataManager::handOut()
{
    QVector<int> lengths;
    for (const auto &sender : m_senders)
        lengths << sender->queueSize();
    int chosen = 0;
    for (const BulkRequest &request : qAsConst(m_queue)) {
        chosen = pickShortestQueue(lengths, chosen);
        m_senders.at(size_t(chosen))->addRequest(request);
        ++lengths[chosen];
    }
    m_queue.clear();
}

void CRequestPhoneDataManager::run()
{
    for (const auto &sender : m_senders)
        sender->start(QThread::InheritPriority);
    while (m_running) {
        {
            QMutexLocker lock(&phoneDataQueueMutex);
            if (m_queue.isEmpty()) {
                if (m_running)
                    bulkIdleWait(m_wake);
                continue;
            }
            handOut();
        }
        bulkPause(bulkPacing().managerPassMs, m_running);
    }
}
