/*
 * Holds one process-wide feed pointer, atomic because the query thread may read it during
 * installation.
 */
#include "store/appmodelfeed.h"

#include <atomic>

namespace {
std::atomic<AppModelFeed *> installedFeed{nullptr};
}

AppModelFeed *appModelFeed()
{
    return installedFeed.load();
}

void setAppModelFeed(AppModelFeed *feed)
{
    installedFeed.store(feed);
}
