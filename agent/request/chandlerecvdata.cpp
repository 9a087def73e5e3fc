/*
 * Relays each reply processor's signals, signal to signal, through one process-wide object, so
 * processors need not know the final receivers.
 */
#include "agent/request/chandlerecvdata.h"

#include <QCoreApplication>

ProcessorRequestRoutes *ProcessorRequestRoutes::instance()
{
    static ProcessorRequestRoutes *routes = [] {
        auto *created = new ProcessorRequestRoutes;   // never deleted: workers may report until exit
        // The first call may come from a receive worker constructing a handler, whose thread would
        // otherwise own the object; without an application object it stays there.
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return routes;
}

CHandleRecvData::CHandleRecvData()
    : QObject(nullptr)
{
    ProcessorRequestRoutes *routes = ProcessorRequestRoutes::instance();
    connect(this, &CHandleRecvData::signalRequestData, routes, &ProcessorRequestRoutes::toLoadMonitor);
    connect(this, &CHandleRecvData::signalRequestDataEx, routes, &ProcessorRequestRoutes::toDispatcher);
    connect(this, &CHandleRecvData::signalRefreshSoftList, routes, &ProcessorRequestRoutes::toSoftList);
}

CHandleRecvData::~CHandleRecvData() = default;
