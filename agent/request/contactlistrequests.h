// The requests for the phone's own contact list and group list, answered by the agent directly
// (the screens normally read both from the mirror).
//   {"cmd":"contact_data"}$    -> [{"id":"1","name":"Lee","addresses":["138..."],"groups":["3"],"star":"1"},...]$
//   {"cmd":"groups_query"}$    -> [{"id":"3","title":"Friends"},...]$
#pragma once

#include "agent/request/agentrequestthread.h"
#include "core/sessionrecords.h"

#include <QStringList>

class REQTAContactData
{
public:
    STUSKTREQ build(QStringList arguments);   // no arguments read
};

class REQTAGroupsQuery
{
public:
    STUSKTREQ build(QStringList arguments);   // no arguments read
};

class APContactData : public AgentRequestThread
{
public:
    APContactData() : AgentRequestThread(EventLoop, CarryNothing) {}
};

class APGroupsQuery : public AgentRequestThread
{
public:
    APGroupsQuery() : AgentRequestThread(EventLoop, CarryNothing) {}
};
