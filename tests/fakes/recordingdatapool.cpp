/*
 * Notes what screens send through their pools and plays answers back to them. Each slot turns its
 * call into one record in the single hub, so items from different pools share one list in the
 * order sent. In the other direction, notify() and respond() emit on every registered pool.
 */
#include "fakes/recordingdatapool.h"

#include <QVariantMap>

RecordingDataPool::RecordingDataPool(QObject *parent) : QObject(parent)
{
    RecordingPoolHub::instance()->add(this);
}

RecordingDataPool::~RecordingDataPool()
{
    RecordingPoolHub::instance()->remove(this);
}

void RecordingDataPool::slotRequestData(int code, QStringList args)
{
    RecordingPoolHub::instance()->record(QStringLiteral("request"), false, code, args);
}

void RecordingDataPool::slotResponseNotifyUI(bool error, int code, QStringList args)
{
    RecordingPoolHub::instance()->record(QStringLiteral("window"), error, code, args);
}

void RecordingDataPool::slotChangeCursor(int shape)
{
    // The cursor shape is stored in the record's code field.
    RecordingPoolHub::instance()->record(QStringLiteral("cursor"), false, shape, {});
}

void RecordingDataPool::slotdownloadOpenFile()
{
    RecordingPoolHub::instance()->record(QStringLiteral("openDownloads"), false, 0, {});
}

RecordingPoolHub *RecordingPoolHub::instance()
{
    // Lives as long as the process, so records carry over from one test to the next until clear()
    // is called.
    static RecordingPoolHub hub;
    return &hub;
}

void RecordingPoolHub::notify(bool error, int code, const QStringList &data)
{
    // Loops over a copy, since a slot may create a pool and so extend m_pools; that new pool
    // misses this signal.
    for (RecordingDataPool *pool : QList<RecordingDataPool *>(m_pools))
        emit pool->signalNotifyUI(error, code, data);
}

void RecordingPoolHub::respond(bool error, int code, const QStringList &data)
{
    for (RecordingDataPool *pool : QList<RecordingDataPool *>(m_pools))
        emit pool->signalResponseDataReady(error, code, data);
}

void RecordingPoolHub::record(const QString &kind, bool error, int code, const QStringList &data)
{
    m_sent.append(QVariantMap{{"kind", kind}, {"error", error}, {"code", code}, {"data", data}});
}

QVariantList RecordingPoolHub::requestsOf(const QString &kind, int code) const
{
    QVariantList found;
    for (const QVariant &sent : m_sent) {
        const QVariantMap item = sent.toMap();
        if (item.value(QStringLiteral("kind")).toString() == kind
            && (code == -1 || item.value(QStringLiteral("code")).toInt() == code))
            found << item.value(QStringLiteral("data"));
    }
    return found;
}
