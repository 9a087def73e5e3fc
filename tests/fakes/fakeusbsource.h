// USB devices for tests: plug and unplug them by hand, in place of udev.
#pragma once

#include "platform/usbdevices.h"

namespace testsupport {

class FakeUsbSource : public UsbDeviceSource
{
    Q_OBJECT
public:
    using UsbDeviceSource::UsbDeviceSource;

    QList<UsbDeviceFacts> presentDevices() override { return m_devices; }
    bool startMonitoring() override { return monitoring = true; }

    // Adds the device and reports its arrival.
    void plug(const UsbDeviceFacts &device);
    // Adds the device without a report (present before the program started).
    void addPresent(const UsbDeviceFacts &device) { m_devices.append(device); }
    // Removes the device of that serial and reports its removal.
    void unplug(const QString &serial);
    // Replaces the present device of the same serial and reports the change (access granted...).
    void change(const UsbDeviceFacts &device);

    // A phone: its serial, ids and, when debugging is on, an adb interface (ff/42/01).
    static UsbDeviceFacts phone(const QString &serial, bool debugging = true, bool accessible = true,
                                const QString &vid = QStringLiteral("18d1"),
                                const QString &pid = QStringLiteral("4ee7"));

    bool monitoring = false;

private:
    QList<UsbDeviceFacts> m_devices;
};

} // namespace testsupport
