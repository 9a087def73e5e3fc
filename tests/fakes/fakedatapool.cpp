/*
 * Replaces a working data pool with one that only records and replays. Each pool joins a single
 * shared hub when built and leaves it when destroyed. What arrives at its slots is stored in the
 * hub as a map of kind, error, code and data, while notify() and respond() go the other way and
 * make the registered pools emit.
 */
#include "fakes/fakedatapool.h"

#include <QVariantMap>

FakeDataPool::FakeDataPool(QObject *parent) : QObject(parent)
{
    FakePoolHub::instance()->add(this);
}

FakeDataPool::~FakeDataPool()
{
    FakePoolHub::instance()->remove(this);
}

void FakeDataPool::slotRequestData(int code, QStringList args)
{
    FakePoolHub::instance()->record(QStringLiteral("request"), false, code, args);
}

void FakeDataPool::slotResponseNotifyUI(bool error, int code, QStringList args)
{
    FakePoolHub::instance()->record(QStringLiteral("window"), error, code, args);
}

void FakeDataPool::slotChangeCursor(int shape)
{
    FakePoolHub::instance()->record(QStringLiteral("cursor"), false, shape, {});
}

FakePoolHub *FakePoolHub::instance()
{
    static FakePoolHub hub;
    return &hub;
}

void FakePoolHub::notify(bool error, int code, const QStringList &data)
{
    // Walks a copy, so a pool created by a connected slot can join m_pools without disturbing the
    // loop.
    for (FakeDataPool *pool : QList<FakeDataPool *>(m_pools))
        emit pool->signalNotifyUI(error, code, data);
}

void FakePoolHub::respond(bool error, int code, const QStringList &data)
{
    for (FakeDataPool *pool : QList<FakeDataPool *>(m_pools))
        emit pool->signalResponseDataReady(error, code, data);
}

void FakePoolHub::record(const QString &kind, bool error, int code, const QStringList &data)
{
    m_sent.append(QVariantMap{{"kind", kind}, {"error", error}, {"code", code}, {"data", data}});
}

