/*
 * Keeps the feed pointer in an atomic, so threads can fetch it without a lock.
 */
#include "store/messagemodelfeed.h"

#include <atomic>

namespace {
std::atomic<MessageModelFeed *> installedFeed{nullptr};
}

MessageModelFeed *messageModelFeed()
{
    return installedFeed.load();
}

void setMessageModelFeed(MessageModelFeed *feed)
{
    installedFeed.store(feed);
}
