/*
 * Keeps a list of USB devices that a test edits by hand; plug(), unplug() and change() edit the
 * list first and emit second, so a slot calling presentDevices() sees the new state.
 */
#include "fakes/fakeusbsource.h"

namespace testsupport {

void FakeUsbSource::plug(const UsbDeviceFacts &device)
{
    m_devices.append(device);
    emit deviceArrived(device);
}

void FakeUsbSource::unplug(const QString &serial)
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).serial == serial) {
            // The facts are copied out for the signal before the entry goes. Only the first match
            // is removed, and an unknown serial emits nothing.
            const UsbDeviceFacts device = m_devices.takeAt(i);
            emit deviceRemoved(device);
            return;
        }
    }
}

void FakeUsbSource::change(const UsbDeviceFacts &device)
{
    // The signal below goes out even when no serial matches and the list stays as it was.
    for (UsbDeviceFacts &present : m_devices) {
        if (present.serial == device.serial)
            present = device;
    }
    emit deviceChanged(device);
}

UsbDeviceFacts FakeUsbSource::phone(const QString &serial, bool debugging, bool accessible, const QString &vid,
                                    const QString &pid)
{
    UsbDeviceFacts device;
    // The serial makes the path differ between phones, while the port is the same for them all.
    device.sysPath = QStringLiteral("/sys/devices/fake/") + serial;
    device.vendorId = vid;
    device.productId = pid;
    device.revision = QStringLiteral("0223");
    device.serial = serial;
    device.product = QStringLiteral("Nexus 5");
    device.manufacturer = QStringLiteral("LGE");
    device.port = QStringLiteral("1-2");
    device.accessible = accessible;
    UsbInterfaceFacts mtp;
    mtp.number = 0;
    mtp.interfaceClass = 0x06;
    mtp.subClass = 0x01;
    mtp.protocol = 0x01;
    mtp.name = QStringLiteral("MTP");
    device.interfaces << mtp;
    if (debugging) {
        UsbInterfaceFacts adb;
        adb.number = 1;
        adb.interfaceClass = 0xff;
        adb.subClass = 0x42;
        adb.protocol = 0x01;
        device.interfaces << adb;
    }
    return device;
}

} // namespace testsupport
