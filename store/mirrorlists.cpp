/*
 * Keeps a single atomic pointer to the lists, so any thread can fetch it without a lock.
 */
#include "store/mirrorlists.h"

#include <atomic>

namespace {
std::atomic<MirrorLists *> installedLists{nullptr};
}

MirrorLists *mirrorLists()
{
    return installedLists.load();
}

void setMirrorLists(MirrorLists *lists)
{
    installedLists.store(lists);
}
