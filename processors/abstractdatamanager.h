// Base of the reply processors that get a thread of their own: one object per reply, created by
// the factory, started by the main window, deleted once its process() has returned.
#pragma once

#include "core/sessionrecords.h"
#include "core/workerregistry.h"

#include <QStringList>
#include <QThread>

class AbstractDataManager : public QThread
{
    Q_OBJECT
public:
    // An agent reply: the web reply stays empty.
    AbstractDataManager(bool error, STUSKTRES reply);
    // A web reply: the agent reply stays empty.
    AbstractDataManager(bool error, STUHTTPRES reply);
    ~AbstractDataManager() override;

signals:
    void signalSetContactModel();
    void signalGetContactLabels();
    void signalGetData();
    void signalGetCalls();
    void signalGetStar();
    void signalGetCanonicalAddresses();
    void signalGetSms();
    void signalGetUpdateInfo(QString text);
    void signalGetAllContactName();
    void signalGetAllCalls();
    void signalGetAllThreads();
    void signalGetAllSms();
    void signalRefreshSoftList(int kind, QString packageName);
    void signalGetAllApps();
    void signalGetAllUpdateApps();
    void signalGetAllContact();
    void signalContactChange(QString text);
    void signalSetCalllogsQueryModel();
    void signalSetMarketModel();
    void signalSetMsgModel();
    void signalSetMsgSessionModel();
    void signalSetMusicModel();
    void signalSetImageModel();
    void signalSetVideoModel();
    void signalRequestData(int code, QStringList args);
    void signalWifiInstallResult(QStringList task, bool error, QString text);
    void signalWifiUnInstallResult(QStringList task, bool error, QString text);
    void signalWifiPicPushResult(QStringList task, bool error, QString text);

protected:
    // Runs process() once; the thread finishes when it returns.
    void run() override;
    // The subclass's handling of the stored reply, in the processor's own thread.
    virtual void process() = 0;

    STUSKTRES reply;
    STUHTTPRES webReply;
    bool error = false;
    TrackedWorker m_tracked{this, QStringLiteral("reply processor (AbstractDataManager)")};
};
