// USB devices from udev: enumeration of the present devices and a monitor for hot-plug events.
#pragma once

#include "platform/usbdevices.h"

#include <QHash>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

class UdevUsbSource : public UsbDeviceSource
{
    Q_OBJECT
public:
    explicit UdevUsbSource(QObject *parent = nullptr);
    ~UdevUsbSource() override;

    QList<UsbDeviceFacts> presentDevices() override;
    bool startMonitoring() override;

private:
    void onMonitorReadable();
    void reportArrival(const QString &sysPath);
    UsbDeviceFacts factsOf(udev_device *device) const;

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    // The facts seen at arrival or enumeration: a removed device's attributes are gone from sysfs.
    QHash<QString, UsbDeviceFacts> m_known;
};
