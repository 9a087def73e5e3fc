// Base of the local queries: one object per query, created, run once and deleted by the
// local-query thread. Answers leave through the two signals, which reach the screens.
#pragma once

#include <QObject>
#include <QStringList>

class AbstractDbManager : public QObject
{
    Q_OBJECT
public:
    // Connects both signals to the screens' notification channel.
    explicit AbstractDbManager(QObject *parent = nullptr);
    ~AbstractDbManager() override;

    // code is the dequeued query code (one class may serve two codes), args the request's strings.
    virtual void execute(int code, QStringList args) = 0;

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalNotifyUI(bool error, int code, QStringList data);
};
