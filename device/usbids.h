// ST_USB records from the device names the notifications and the device tree give.
#pragma once

#include "core/sessionrecords.h"

// From a device-interface path: prefix#VID_xxxx&PID_xxxx#<instance id>#{class guid}.
// Fewer than three "#" parts, or an id part without "&": a default record. No case is changed.
ST_USB usbFromInterfacePath(const QString &path);
// From a device instance id: USB\VID_xxxx&PID_xxxx\<serial>. The class GUID stays empty.
ST_USB usbFromInstanceId(const QString &instanceId);
// True for an instance id that is a device's own serial: one holding neither "&" nor "_".
bool hasSerialInstanceId(const QString &id);
