/*
 * Keeps one feed pointer in an atomic; a later install replaces the earlier.
 */
#include "store/contactmodelfeed.h"

#include <atomic>

namespace {
std::atomic<ContactModelFeed *> installedFeed{nullptr};
}

ContactModelFeed *contactModelFeed()
{
    return installedFeed.load();
}

void setContactModelFeed(ContactModelFeed *feed)
{
    installedFeed.store(feed);
}
