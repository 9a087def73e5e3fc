// The web facade: every market and backend request of the program leaves through HManager, whose
// dispatcher HTarnManager picks the worker of the request's code. Everything here lives in the GUI
// thread; replies come back through signalRecieveMsg as direct calls.
#pragma once

#include "agent/request/webrequest.h"
#include "core/sessionrecords.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class PerRequestWebWorker;
class LongLivedWebRequest;

class HTarnManager : public QObject
{
    Q_OBJECT
public:
    using WorkerFactory = std::function<PerRequestWebWorker *()>;

    HTarnManager();
    ~HTarnManager() override;

    // Starts the worker of the request's code; a code without a worker starts nothing.
    void send(const STUHTTPREQ &request);
    // Adds the per-request worker of a code that another part of the program carries.
    void setWorker(int code, WorkerFactory factory);

signals:
    void signalRecieveMsg(bool error, STUHTTPRES reply);

public slots:
    void slotRecieveMsg(bool error, STUHTTPRES reply);

private:
    QHash<int, WorkerFactory> m_perRequest;
    QHash<int, LongLivedWebRequest *> m_longLived;   // owned
};

class HManager : public QObject, public WebRequestSink
{
    Q_OBJECT
public:
    HManager();
    ~HManager() override;

    // The program's facade, made in the GUI thread on first use.
    static HManager *instance();

    // Records of type 2000 and 2003 go to the dispatcher; any other (a refused build) is dropped.
    void send(const STUHTTPREQ &request) override;
    HTarnManager &dispatcher() { return m_dispatcher; }

signals:
    void signalRecieveMsg(bool error, STUHTTPRES reply);

private:
    HTarnManager m_dispatcher;
};
