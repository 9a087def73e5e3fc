// The program's DataPool as far as a QML page under a bench needs it: the bench raises the
// answers and notices, and counts the requests the page sends. Register it as MyDataPool's DataPool.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class BenchPool : public QObject
{
    Q_OBJECT
public:
    explicit BenchPool(QObject *parent = nullptr) : QObject(parent) { pools().append(this); }
    ~BenchPool() override { pools().removeAll(this); }
    static QList<BenchPool *> &pools()
    {
        static QList<BenchPool *> all;
        return all;
    }
    // The requests and notices the pages sent.
    static int &sent()
    {
        static int count = 0;
        return count;
    }
    static void respondAll(bool error, int code, const QStringList &data)
    {
        for (BenchPool *pool : QList<BenchPool *>(pools()))
            emit pool->signalResponseDataReady(error, code, data);
    }
    static void notifyAll(bool error, int code, const QStringList &data)
    {
        for (BenchPool *pool : QList<BenchPool *>(pools()))
            emit pool->signalNotifyUI(error, code, data);
    }

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalNotifyUI(bool error, int code, QStringList data);

public slots:
    void slotRequestData(int, QStringList) { ++sent(); }
    void slotResponseNotifyUI(bool, int, QStringList) { ++sent(); }
    void slotChangeCursor(int) {}
};
