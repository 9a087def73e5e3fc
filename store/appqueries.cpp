/*
 * Answers the four app queries in two ways. The list queries take the rows from the lists in
 * memory and push them straight into the feed, without emitting a signal. The count queries open
 * the phone's database and emit the number as text.
 */
#include "store/appqueries.h"

#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "store/appdatabase.h"
#include "store/appmodelfeed.h"
#include "store/mirrorlists.h"
#include "store/phonedatabase.h"

QueryAllAppsInfo::~QueryAllAppsInfo() = default;

void QueryAllAppsInfo::execute(int, QStringList)
{
    MirrorLists *lists = mirrorLists();
    // Without lists in memory the feed still gets an empty list, so the model is emptied and does
    // not keep old rows.
    if (AppModelFeed *feed = appModelFeed())
        feed->showInstalledApps(lists ? lists->apps() : QList<STUAPPDETAILSINFO>());
}

QueryCanUpdateAppInfo::~QueryCanUpdateAppInfo() = default;

void QueryCanUpdateAppInfo::execute(int, QStringList)
{
    MirrorLists *lists = mirrorLists();
    if (AppModelFeed *feed = appModelFeed())
        feed->showUpdatableApps(lists ? lists->updatableApps() : QList<STUAPPDETAILSINFO>());
}

QueryTotalAppCount::~QueryTotalAppCount() = default;

void QueryTotalAppCount::execute(int, QStringList)
{
    int count = 0;
    // A failed count sends no answer, so it cannot be mistaken for 0 apps.
    if (g_getAppCount(phoneDatabasePath(), &count) == 0)
        emit signalResponseDataReady(false, CommandCode::LOCAL_SOFT_COUNT, QStringList{QString::number(count)});
    dataReadyFlags[ReadyUpdateInfo] = true;
}

QueryCanUpAppCount::~QueryCanUpAppCount() = default;

void QueryCanUpAppCount::execute(int, QStringList)
{
    int count = 0;
    if (g_getUpdatableAppCount(phoneDatabasePath(), &count) == 0)
        emit signalResponseDataReady(false, CommandCode::UPDATE_SOFT_COUNT, QStringList{QString::number(count)});
    dataReadyFlags[ReadyUpdatableApps] = true;
}
