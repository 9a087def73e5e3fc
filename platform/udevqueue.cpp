/*
 * Asks an installed probe first; without one, opens a libudev context for the single question and
 * releases it before returning.
 */
#include "platform/udevqueue.h"

#include <libudev.h>

namespace {

// A function-local static, so the probe is constructed before its first use.
std::function<bool()> &probeOverride()
{
    static std::function<bool()> probe;
    return probe;
}

} // namespace

bool udevQueueBusy()
{
    if (probeOverride())
        return probeOverride()();
    udev *context = udev_new();
    if (!context)
        return false;
    bool busy = false;
    if (udev_queue *queue = udev_queue_new(context)) {
        busy = udev_queue_get_udev_is_active(queue) && !udev_queue_get_queue_is_empty(queue);
        udev_queue_unref(queue);
    }
    udev_unref(context);
    return busy;
}

void setUdevQueueProbe(const std::function<bool()> &probe)
{
    probeOverride() = probe;
}
