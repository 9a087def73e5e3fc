#include "agent/request/crecvphonedata.h"

#include "agent/request/bulkchannel.h"
#include "agent/request/recordinghandler.h"
#include "core/commandcode.h"

#include <QElapsedTimer>
#include <QSet>

#include <mutex>

namespace {

// The handler creators the subsystems registered, asked in turn; the first that knows the code wins.
QList<BulkHandlerCreator> &handlerCreators()
{
    static QList<BulkHandlerCreator> creators;
    return creators;
}

std::mutex overrideMutex;
// Changes with every change of the handler creators: a worker's kept handler is made again then.
std::atomic<int> handlerMakersVersion{0};
std::function<CHandleRecvData *(int)> &handlerOverride()
{
    static std::function<CHandleRecvData *(int)> creator;
    return creator;
}

std::function<void(int)> &mediaHandlerHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// Whether a worker pauses after an item of this code (see CRecvPhoneData::run).
bool pausesAfter(int code)
{
    return code != CommandCode::TRADE_PHONE_ANDROID_LONG_CONNECTION && code != CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS;
}

} // namespace

void setMediaHandlerHook(std::function<void(int)> hook)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    mediaHandlerHook() = std::move(hook);
}

bool isBulkHandlerCode(int code)
{
    using namespace CommandCode;
    static const QSet<int> codes{
        TRADE_PHONE_ANDROID_CONTACT_PHOTO, TRADE_PHONE_ANDROID_CONTACT_LABELS,
        TRADE_PHONE_ANDROID_LONG_CONNECTION, TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME,
        TRADE_PHONE_ANDROID_APP_QUERY, TRADE_PHONE_ANDROID_GET_COMMON_INFO,
        TRADE_PHONE_ANDROID_GET_MEMORY_INFO, TRADE_PHONE_ANDROID_FTP_INFO, TRADE_PHONE_ANDROID_SIM_GEMINI,
        TRADE_PHONE_ANDROID_BATTERY_QUERY, TRADE_PHONE_ANDROID_WHETHERROOT, TRADE_PHONE_ANDROID_AUDIO_DATA,
        TRADE_PHONE_ANDROID_TRAVERSE, TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME,
        TRADE_PHONE_ANDROID_APP_QUERY_ICONS, TRADE_PHONE_ANDROID_CREATEFOLDER,
        TRADE_PHONE_ANDROID_CONTACT_PHOTOS, TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA,
        TRADE_PHONE_ANDROID_GET_RAW_CONTACTS, TRADE_PHONE_ANDROID_GET_DATA, TRADE_PHONE_ANDROID_GET_CALLS,
        TRADE_PHONE_ANDROID_GET_GROUPS, TRADE_PHONE_ANDROID_GET_THREADS, TRADE_PHONE_ANDROID_GET_SMS,
        TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES, TRADE_PHONE_ANDROID_GET_CONSTANT,
        TRADE_PHONE_ANDROID_GETPIC_NAIL,
    };
    return codes.contains(code);
}

void addBulkHandlerCreator(BulkHandlerCreator creator)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    if (!handlerCreators().contains(creator))
        handlerCreators().append(creator);
    ++handlerMakersVersion;
}

void setBulkHandlerOverride(std::function<CHandleRecvData *(int)> creator)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    handlerOverride() = std::move(creator);
    ++handlerMakersVersion;
}

CHandleRecvData *createBulkHandler(int code)
{
    if (!isBulkHandlerCode(code))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (handlerOverride()) {
            if (CHandleRecvData *handler = handlerOverride()(code))
                return handler;
        }
    }
    QList<BulkHandlerCreator> creators;
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        creators = handlerCreators();
    }
    for (BulkHandlerCreator creator : qAsConst(creators)) {
        if (CHandleRecvData *handler = creator(code))
            return handler;
    }
    return new RecordingHandler(code);
}

CRecvPhoneData::CRecvPhoneData() = default;

CRecvPhoneData::~CRecvPhoneData()
{
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        stop();
    }
    wait();
}

void CRecvPhoneData::addItem(const BulkItem &item)
{
    m_queue.append(item);
    m_wake.wakeOne();
}

void CRecvPhoneData::clearQueue()
{
    m_queue.clear();
}

void CRecvPhoneData::createHandler(const STUSKTRES &item)
{
    // The items of a stream (2,000 contact photos, a folder's thumbnails) come one by one with one
    // code: its handler is kept for the next item rather than made and connected each time.
    const int makersVersion = handlerMakersVersion.load();
    if (m_handler && m_handlerCode == item.code && m_handlerMakersVersion == makersVersion) {
        m_handler->clearFailed();
    } else {
        m_handler.reset();
        m_handler.reset(createBulkHandler(item.code));
        m_handlerCode = item.code;
        m_handlerMakersVersion = makersVersion;
    }
    if (item.code == CommandCode::TRADE_PHONE_ANDROID_TRAVERSE || item.code == CommandCode::TRADE_PHONE_ANDROID_AUDIO_DATA) {
        std::function<void(int)> hook;
        {
            std::lock_guard<std::mutex> lock(overrideMutex);
            hook = mediaHandlerHook();
        }
        if (hook)
            hook(item.code);
    }
}

void CRecvPhoneData::run()
{
    while (m_running) {
        BulkItem next;
        {
            QMutexLocker lock(&phoneDataQueueMutex);
            if (m_queue.isEmpty()) {
                if (m_running)
                    bulkIdleWait(m_wake);
                continue;
            }
            next = m_queue.takeFirst();
            m_busy = true;
        }
        // Handlers are made and run without the queue mutex: their constructors and their work
        // may queue further requests, which takes it.
        if (!next.failed) {
            createHandler(next.item);
            if (m_handler)
                m_handler->handle(false, next.item);
        }
        // An item of the phone before a reset is still handled to its end, but it must not count
        // towards the loads of the phone selected since.
        // A handler that could not store what it received leaves its load failed, not finished.
        const bool failed = next.failed || (m_handler && m_handler->failed());
        if (next.generation == bulkGeneration.load())
            CRecvPhoneDataManager::instance()->report(next.item.code, failed);
        ++m_done;
        // The pause leaves the database to the other threads during the loads. A pushed message is
        // one small write: a burst of them is applied back to back, so its refills run once for
        // the lot instead of once per message. A contact photo is one item of a stream the agent
        // has already sent whole, collected in memory and stored with the rest of its request:
        // a pause after each would make a phone's photos take minutes.
        if (pausesAfter(next.item.code))
            bulkPause(bulkPacing().workerPauseMs, m_running);
        QMutexLocker lock(&phoneDataQueueMutex);
        m_busy = false;
    }
    m_handler.reset();
}

namespace {
std::mutex recvManagerMutex;
std::atomic<CRecvPhoneDataManager *> recvManager{nullptr};
} // namespace

CRecvPhoneDataManager *CRecvPhoneDataManager::instance()
{
    if (CRecvPhoneDataManager *existing = recvManager.load())
        return existing;
    std::lock_guard<std::mutex> lock(recvManagerMutex);
    if (!recvManager.load())
        recvManager = new CRecvPhoneDataManager;   // kept until exit
    return recvManager.load();
}

CRecvPhoneDataManager::CRecvPhoneDataManager()
{
    for (int i = 0; i < workerCount; ++i)
        m_workers.emplace_back(new CRecvPhoneData);
}

void CRecvPhoneDataManager::append(const BulkItem &item, quint64 generation, bool checkGeneration)
{
    QMutexLocker lock(&phoneDataQueueMutex);
    if (checkGeneration && generation != bulkGeneration.load())
        return;   // an exchange of the phone before the last reset
    BulkItem queued = item;
    queued.generation = bulkGeneration.load();
    m_queue.append(queued);
    m_wake.wakeOne();
}

void CRecvPhoneDataManager::enqueue(const STUSKTRES &item)
{
    append(BulkItem{item, false}, 0, false);
}

void CRecvPhoneDataManager::enqueueFrom(const STUSKTRES &item, quint64 generation)
{
    append(BulkItem{item, false}, generation, true);
}

void CRecvPhoneDataManager::enqueueFailure(const STUSKTRES &item, quint64 generation)
{
    append(BulkItem{item, true}, generation, true);
}

void CRecvPhoneDataManager::clear()
{
    m_queue.clear();
    for (const auto &worker : m_workers)
        worker->clearQueue();
    for (const auto &hook : qAsConst(m_clearHooks))
        hook();
}

void CRecvPhoneDataManager::stop()
{
    QMutexLocker lock(&phoneDataQueueMutex);
    m_running = false;
    m_wake.wakeAll();
    bulkWakePauses();
    for (const auto &worker : m_workers)
        worker->stop();
}

bool CRecvPhoneDataManager::waitAll(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    bool ended = wait(ulong(qMax(0, msecs)));
    for (const auto &worker : m_workers)
        ended = worker->wait(ulong(qMax<qint64>(0, msecs - timer.elapsed()))) && ended;
    return ended;
}

void CRecvPhoneDataManager::setLoadReporter(LoadReporter reporter)
{
    QMutexLocker lock(&phoneDataQueueMutex);
    m_reporter = std::move(reporter);
}

void CRecvPhoneDataManager::addClearHook(std::function<void()> hook)
{
    QMutexLocker lock(&phoneDataQueueMutex);
    m_clearHooks.append(std::move(hook));
}

int CRecvPhoneDataManager::queuedCount() const
{
    QMutexLocker lock(&phoneDataQueueMutex);
    return m_queue.size();
}

void CRecvPhoneDataManager::report(int code, bool failed)
{
    LoadReporter reporter;
    {
        QMutexLocker lock(&phoneDataQueueMutex);
        reporter = m_reporter;
    }
    if (reporter)
        reporter(code, failed);
    else
        reportStartupLoad(code, failed);
}

void CRecvPhoneDataManager::handOut()
{
    // A worker busy with an item counts it: an item goes to an idle worker, not behind a busy one.
    // The pushed messages' worker takes nothing else: a change the phone pushes after the loads must
    // not wait behind a stream of photos or table replies (they can keep every worker busy for
    // minutes), so the other items share the remaining workers.
    static_assert(pushWorker == 0 && workerCount > 1, "the bulk items use the workers after the push worker");
    QVector<int> lengths;
    for (size_t i = 1; i < m_workers.size(); ++i)
        lengths << m_workers[i]->load();
    int chosen = 0;
    for (const BulkItem &item : qAsConst(m_queue)) {
        int target = pushWorker;
        if (item.item.code != CommandCode::TRADE_PHONE_ANDROID_LONG_CONNECTION) {
            chosen = pickShortestQueue(lengths, chosen);
            ++lengths[chosen];
            target = chosen + 1;
        }
        m_workers.at(size_t(target))->addItem(item);
    }
    m_queue.clear();
}

void CRecvPhoneDataManager::run()
{
    for (const auto &worker : m_workers)
        worker->start(QThread::InheritPriority);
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
        bulkPause(bulkPacing().receivePassMs, m_running);
    }
}
