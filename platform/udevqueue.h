// Whether udev is still working through device events (setting up a device that was just plugged
// in, applying its rules), as `udevadm settle` asks it.
#pragma once

#include <functional>

// True while udev's event queue holds events. False when udev cannot be asked.
bool udevQueueBusy();

// Tests replace the question; an empty function restores udev's answer.
void setUdevQueueProbe(const std::function<bool()> &probe);
