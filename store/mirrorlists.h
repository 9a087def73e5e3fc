// What the local queries need of the program-wide lists that mirror the local database (all
// contacts, calls, messages, conversations, apps), which the reply side owns. The reply side's
// start-up installs them; until then the lists read as empty and refills are dropped.
#pragma once

#include "store/replyrecords.h"
#include "store/smslist.h"

#include <QList>

class MirrorLists
{
public:
    virtual ~MirrorLists() = default;
    // Consistent copies of a whole list.
    virtual QList<STUTACONTACTDATA> contacts() const = 0;
    virtual SmsList messages() const = 0;
    virtual QList<STUTATHREAD> threads() const = 0;
    virtual QList<STUAPPDETAILSINFO> apps() const { return {}; }
    virtual QList<STUAPPDETAILSINFO> updatableApps() const { return {}; }
    // Each replaces a whole list.
    virtual void setCallLogs(QList<STUTACALLLOG> calls) = 0;
    virtual void setMessages(SmsList messages) = 0;
    virtual void setThreads(QList<STUTATHREAD> threads) = 0;
    virtual void setApps(QList<STUAPPDETAILSINFO> apps) = 0;
    virtual void setUpdatableApps(QList<STUAPPDETAILSINFO> apps) = 0;
};

// The installed lists (not owned), or null while none are installed.
MirrorLists *mirrorLists();
void setMirrorLists(MirrorLists *lists);
