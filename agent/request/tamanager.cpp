/*
 * Starts one self-deleting thread per agent request and passes the results on in the order they
 * arrive. send() looks up the factory for the request's code, builds the thread, connects it and
 * starts it; the result comes back to slotRecieveMsg(), which queues it and emits it. The factory
 * table is shared by the whole process under a read-write lock, while the result queue belongs to
 * one TAManager and has a mutex of its own.
 */
#include "agent/request/tamanager.h"

#include "agent/request/aprequests.h"
#include "agent/request/aptransfers.h"
#include "agent/request/contactlistrequests.h"
#include "core/commandcode.h"

#include <QHash>
#include <QMutexLocker>
#include <QReadWriteLock>

namespace {

// T must derive from AgentRequestThread and have a default constructor; the request itself follows
// later through setRequest().
template <typename T>
TAManager::ThreadFactory factoryOf()
{
    return [] { return static_cast<AgentRequestThread *>(new T); };
}

struct ThreadTable
{
    QReadWriteLock lock;
    QHash<int, TAManager::ThreadFactory> factories{
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_DELETE, factoryOf<APContactDelete>()},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_STARRED, factoryOf<APContactStarred>()},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_UPDATE, factoryOf<APGroupsUpdate>()},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_DELETE, factoryOf<APGroupsDelete>()},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_UPDATE, factoryOf<APContactUpdate>()},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, factoryOf<APSmsDelConversation>()},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE, factoryOf<APSmsDelete>()},
        {CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_DELETE, factoryOf<APCallLogsDelete>()},
        {CommandCode::TRADE_PHONE_ANDROID_CALL, factoryOf<APCall>()},
        {CommandCode::TRADE_PHONE_ANDROID_SETWALLPAPER, factoryOf<APSetWallPaper>()},
        {CommandCode::TRADE_PHONE_ANDROID_SETRINGTONE, factoryOf<APSetRingTone>()},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_INSERT, factoryOf<APGroupsInsert>()},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_INSERT, factoryOf<APContactInsert>()},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, factoryOf<APContactNewPhoto>()},
        {CommandCode::TRADE_PHONE_ANDROID_INITSDCARD, factoryOf<APInitSdcard>()},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE, factoryOf<APDeleteMusicFile>()},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEPICFILE, factoryOf<APDeletePicFile>()},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEVIDEOFILE, factoryOf<APDeleteVideoFile>()},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_DATA, factoryOf<APContactData>()},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_QUERY, factoryOf<APGroupsQuery>()},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_QUERY_THREADS, factoryOf<APSmsQueryThreads>()},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_QUERY, factoryOf<APSmsQuery>()},
        {CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_QUERY, factoryOf<APCallLogsQuery>()},
    };
};

// The local static is built at the first call, and once even if two threads arrive together, so a
// class can be registered before a TAManager exists.
ThreadTable &threadTable()
{
    static ThreadTable table;
    return table;
}

constexpr quint32 highestRequestCode = 160010;

} // namespace

TAManager::TAManager(QObject *parent)
    : QObject(parent)
{
    // Queued signals copy their arguments through Qt's metatype system, so the record types must
    // be known before a thread emits one.
    registerSessionMetaTypes();
    registerTransferThreadClasses();
}

void TAManager::registerThreadClass(int code, ThreadFactory factory)
{
    ThreadTable &table = threadTable();
    QWriteLocker lock(&table.lock);
    // A second registration for the same code replaces the first.
    table.factories.insert(code, std::move(factory));
}

bool TAManager::hasThreadClass(int code)
{
    ThreadTable &table = threadTable();
    QReadLocker lock(&table.lock);
    return table.factories.contains(code);
}

void TAManager::send(const STUSKTREQ &request)
{
    const quint64 code = quint64(request.code);
    // Tested on the widened value because int(code) below would cut off high bits: 2^32 + 5 would
    // look up code 5. 160010 still passes, 160011 does not.
    if ((code >> 32) != 0 || quint32(code) > highestRequestCode)
        return;
    ThreadFactory factory;
    {
        ThreadTable &table = threadTable();
        QReadLocker lock(&table.lock);
        // value() copies the factory, or gives an empty one for an unknown code, so the thread is
        // built after the lock is released.
        factory = table.factories.value(int(code));
    }
    if (!factory)
        return;
    // Owned by itself: deleted through its finished() in this (the GUI) thread.
    AgentRequestThread *thread = factory();
    connect(thread, &AgentRequestThread::signalRecieveMsg, this, &TAManager::slotRecieveMsg);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->setRequest(request);
    thread->start(QThread::InheritPriority);
}

void TAManager::slotRecieveMsg(bool isError, STUSKTRES result)
{
    {
        QMutexLocker lock(&m_relayMutex);
        m_waiting.append(qMakePair(isError, result));
        // A receiver further down is still handling an earlier result (it may be running an event
        // loop of its own): that relay hands this one on after it, in order.
        if (m_relaying)
            return;
        // From here this call is the relay. If the receiver of result A runs an event loop in
        // which B and C arrive, their calls append and return; once A's emit is over, the loop
        // below sends B, then C.
        m_relaying = true;
    }
    for (;;) {
        QPair<bool, STUSKTRES> next;
        {
            QMutexLocker lock(&m_relayMutex);
            if (m_waiting.isEmpty()) {
                // Cleared under the same lock as the empty test, so a result appended next finds
                // no relay and starts one instead of being stranded.
                m_relaying = false;
                return;
            }
            next = m_waiting.takeFirst();
        }
        emit signalRecieveMsg(next.first, next.second);
    }
}
