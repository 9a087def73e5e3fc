#include "agent/request/initloadtasks.h"

#include "agent/request/bulkchannel.h"
#include "agent/request/phonedatarequester.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "store/dbstatement.h"
#include "store/phonedatabase.h"
#include "store/sqliteadmin.h"

std::atomic<int> pendingContactPhotos{0};

namespace {
// The two id tables; their names are never taken from outside.
bool isIdTable(const QString &table)
{
    return table == QLatin1String("image") || table == QLatin1String("picture");
}

QStringList takeBatch(QStringList &ids, int size)
{
    const QStringList batch = ids.mid(0, size);
    ids = ids.mid(batch.size());
    return batch;
}
} // namespace

int replaceTableIds(const QString &path, const QString &table, const QStringList &ids)
{
    if (!isIdTable(table))
        return -1;
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen() || !db.exec("begin immediate"))
        return -1;
    const QByteArray removeAll = "delete from " + table.toLatin1();
    const QByteArray insert = "insert into " + table.toLatin1() + " (_id) values (?)";
    if (!db.exec(removeAll.constData())) {
        db.exec("rollback");
        return -1;
    }
    DbStatement statement(db.handle(), insert.constData());
    if (!statement.isValid()) {
        db.exec("rollback");
        return -1;
    }
    for (const QString &id : ids) {
        statement.bindIntText(1, id);
        if (!statement.run()) {
            db.exec("rollback");
            return -1;
        }
        statement.reset();
    }
    return db.exec("commit") ? 0 : -1;
}

int selectTableIds(const QString &path, const QString &table, QStringList *ids)
{
    if (!isIdTable(table) || !ids)
        return -1;
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    const QByteArray select = "select _id from " + table.toLatin1();
    DbStatement statement(db.handle(), select.constData());
    if (!statement.isValid())
        return -1;
    // The caller's list changes only when every row was read.
    QStringList found;
    while (statement.next())
        found.append(statement.columnText(0));
    if (!statement.done())
        return -1;
    ids->append(found);
    return 0;
}

int readContactIds(const QString &path, QStringList *ids)
{
    if (!ids)
        return -1;
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement statement(db.handle(), "select contact_id from v_all_contacts;");
    if (!statement.isValid())
        return -1;
    while (statement.next())
        ids->append(statement.columnText(0));
    return statement.done() ? 0 : -1;
}

initContactTask::initContactTask(IdReader reader)
    : m_reader(std::move(reader))
{
    if (!m_reader) {
        m_reader = [](QStringList *ids) { return readContactIds(phoneDatabasePath(), ids) == 0; };
    }
}

void initContactTask::run()
{
    m_running = true;
    QStringList ids;
    if (!m_reader(&ids)) {
        m_running = false;
        return;
    }
    pendingContactPhotos = ids.size();
    PhoneDataRequester requester;
    while (m_running && !ids.isEmpty()) {
        requester.requestPhoneData(CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS, takeBatch(ids, batchSize));
        if (!ids.isEmpty())
            bulkPause(bulkPacing().photoBatchGapMs, m_running);
    }
    m_running = false;
}

initPicTask::initPicTask(IdReader reader)
    : m_reader(std::move(reader))
{
    if (!m_reader) {
        m_reader = [](const QString &table) {
            QStringList ids;
            selectTableIds(phoneDatabasePath(), table, &ids);
            return ids;
        };
    }
}

void initPicTask::wake()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_idle)
        return;   // the running loader looks at the flags before it ends
    m_idle = false;
    m_running = true;
    wait();   // a loader that has just gone idle has only its return left
    start(QThread::InheritPriority);
}

void initPicTask::reset()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_running = false;
    m_pictures = false;
    m_images = false;
    m_handedOver.clear();
    bulkWakePauses();
}

void initPicTask::handOverIds(const QString &table, const QStringList &ids)
{
    if (!isIdTable(table))
        return;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_handedOver.insert(table, ids);
    if (table == QLatin1String("image"))
        m_images = true;
    else
        m_pictures = true;
}

void initPicTask::storeHandedOver(const QString &table)
{
    QStringList ids;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_handedOver.contains(table))
            return;
        ids = m_handedOver.take(table);
    }
    if (replaceTableIds(phoneDatabasePath(), table, ids) != 0)
        AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("initPicTask: the %1 ids could not be stored").arg(table));
}

bool initPicTask::goIdle()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_images || m_pictures) {
        // A list flagged since the loader last looked is loaded; after a stop it is one sent for
        // the phone now selected.
        m_running = true;
        return false;
    }
    m_running = false;
    m_idle = true;
    return true;
}

void initPicTask::run()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_idle = false;
    }
    QStringList images;
    QStringList pictures;
    PhoneDataRequester requester;
    for (;;) {
        if (!m_running) {
            // Stopped: the ids in hand are the previous phone's.
            images.clear();
            pictures.clear();
        } else {
            // A list flagged meanwhile is read once the ids of that list in hand are worked
            // through, so an id is never asked for twice within one list.
            if (images.isEmpty() && m_images.exchange(false)) {
                storeHandedOver(QStringLiteral("image"));
                images = m_reader(QStringLiteral("image"));
            }
            if (pictures.isEmpty() && m_pictures.exchange(false)) {
                storeHandedOver(QStringLiteral("picture"));
                pictures = m_reader(QStringLiteral("picture"));
            }
        }
        if (images.isEmpty() && pictures.isEmpty()) {
            if (goIdle())
                return;
            continue;
        }
        // An exhausted list still makes its request: the builder refuses it and the load monitor
        // hears of 160007, as for every other request.
        requester.requestPhoneData(CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL, takeBatch(images, batchSize));
        requester.requestPhoneData(CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL, takeBatch(pictures, batchSize));
        if (!images.isEmpty() || !pictures.isEmpty() || m_images || m_pictures)
            bulkPause(bulkPacing().thumbnailBatchGapMs, m_running);
    }
}
