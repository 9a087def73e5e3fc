// A stand-in for the program's DataPool in screen tests: every pool records what the screens send,
// in order, in one hub, and the test hands notifications and answers to every pool through it.
// A test registers it as qmlRegisterType<RecordingDataPool>("MyDataPool", 1, 1, "DataPool").
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

class RecordingDataPool : public QObject
{
    Q_OBJECT
public:
    explicit RecordingDataPool(QObject *parent = nullptr);
    ~RecordingDataPool() override;

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalNotifyUI(bool error, int code, QStringList data);

public slots:
    void slotRequestData(int code, QStringList args);
    void slotResponseNotifyUI(bool error, int code, QStringList args);
    void slotChangeCursor(int shape);
    void slotdownloadOpenFile();
};

class RecordingPoolHub : public QObject
{
    Q_OBJECT
public:
    static RecordingPoolHub *instance();

    // Each sent item is {kind: "request" | "window" | "cursor" | "openDownloads", error, code, data}.
    Q_INVOKABLE QVariantList requests() const { return m_sent; }
    // The data of each sent item of that kind and code (any code when code is -1), in order.
    Q_INVOKABLE QVariantList requestsOf(const QString &kind, int code = -1) const;
    Q_INVOKABLE void clear() { m_sent.clear(); }
    Q_INVOKABLE void notify(bool error, int code, const QStringList &data);
    Q_INVOKABLE void respond(bool error, int code, const QStringList &data);

    void record(const QString &kind, bool error, int code, const QStringList &data);
    void add(RecordingDataPool *pool) { m_pools.append(pool); }
    void remove(RecordingDataPool *pool) { m_pools.removeAll(pool); }

private:
    QList<RecordingDataPool *> m_pools;
    QVariantList m_sent;
};
