// Base of the reply processors of the bulk data channel: they run inside a receive worker, which
// calls handle() once per item and keeps the processor until its next item.
#pragma once

#include "core/sessionrecords.h"

#include <QObject>
#include <QStringList>

class CHandleRecvData : public QObject
{
    Q_OBJECT
public:
    // No parent. Connects the two request signals to their receivers through ProcessorRequestRoutes.
    CHandleRecvData();
    ~CHandleRecvData() override;

    // Called with the error flag false for each reply of the processor's code.
    virtual void handle(bool error, STUSKTRES reply) = 0;

    // True when the last handle() could not store what it received; the receive worker then
    // reports the code's load as failed instead of finished.
    bool failed() const { return m_failed; }
    // A handler kept for the next item of its code starts that item without the last one's failure.
    void clearFailed() { m_failed = false; }

protected:
    void setFailed(bool failed) { m_failed = failed; }

signals:
    void signalRefreshSoftList(int kind, QString packageName);
    // Follow-up work for the start-up load monitor.
    void signalRequestData(int code, QStringList args);
    // Follow-up work for the main command dispatcher.
    void signalRequestDataEx(int code, QStringList args);

private:
    bool m_failed = false;
};

// Where the processors' follow-up requests go. The start-up connects toLoadMonitor to the load
// monitor's requestData, toDispatcher to the main window's requestData and toSoftList to its
// slotRefreshSoftList; until then the requests reach nobody. Lives in the GUI thread, so the requests arrive there queued, in order.
class ProcessorRequestRoutes : public QObject
{
    Q_OBJECT
public:
    static ProcessorRequestRoutes *instance();

signals:
    void toLoadMonitor(int code, QStringList args);
    void toDispatcher(int code, QStringList args);
    // An app installed (kind 1) or removed (kind 0) on the phone, for the main window's app lists.
    void toSoftList(int kind, QString packageName);

private:
    ProcessorRequestRoutes() = default;
};
