// Fetches a list of the phone's pictures one after another through the agent: for each picture id
// one picture request goes to the command dispatcher, its answer becomes a step signal, and the next
// request follows. The worker's thread only waits (without spinning) until the list is done, the
// pictures page reloads or the phone changes; then it finishes and the worker deletes itself.
#pragma once

#include "core/workerregistry.h"

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class GetPicByAp : public QThread
{
    Q_OBJECT
public:
    // How the worker reaches the command dispatcher (MARLO::requestData); called in the worker's
    // owner thread only.
    using Dispatch = std::function<void(int code, const QStringList &args)>;

    explicit GetPicByAp(const Dispatch &dispatch, QObject *parent = nullptr);
    ~GetPicByAp() override;

    // The picture request's code and the ids to fetch; clears both flags.
    void setRequest(int code, const QStringList &ids);

    bool isDone() const { return m_done; }

signals:
    // [picture id, first item of the request's answer] per fetched picture.
    void signalAdbPullMediaStep(bool error, int code, QStringList data);

public slots:
    void slotResponseDataReady(bool error, int code, QStringList data);
    // The pictures page reloads (7005): the work is over.
    void slotGetRefreshment(bool error, int code, QStringList data);
    void slotCurrentDevicesChanged();

protected:
    void run() override;

private:
    void takeNextPicture();
    void dropCurrentId();
    void setDone();

    Dispatch m_dispatch;
    QStringList m_pendingIds;          // the current id first; touched in the owner thread only
    int m_code = 0;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stoppedByRefresh{false};
    QString m_currentPath;
    QString m_targetFolder;
    QMutex m_waitMutex;
    QWaitCondition m_doneChanged;
    // Told at quit: the pictures still to fetch are dropped.
    TrackedWorker m_tracked{this, QStringLiteral("pictures through the agent (GetPicByAp)"), [this] { setDone(); }};
};
