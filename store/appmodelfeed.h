// What the app queries need of the two app list models (installed apps, apps with an update),
// which live above the store. The shell installs the feed; until then the queries fill no model.
#pragma once

#include "store/replyrecords.h"

#include <QList>

class AppModelFeed
{
public:
    virtual ~AppModelFeed() = default;
    // Each replaces the rows of its model with one row per app, in list order (the model sorts
    // them itself). Called from the local-query thread: the rows are built here and handed to the
    // GUI thread as one queued call.
    virtual void showInstalledApps(const QList<STUAPPDETAILSINFO> &apps) = 0;
    virtual void showUpdatableApps(const QList<STUAPPDETAILSINFO> &apps) = 0;
};

// The installed feed (not owned), or null while none is installed.
AppModelFeed *appModelFeed();
void setAppModelFeed(AppModelFeed *feed);
