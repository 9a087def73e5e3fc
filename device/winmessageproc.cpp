/*
 * Filters USB arrivals and removals and passes on those that change the set of known phones.
 * attach() feeds a source's signals through onArrived() and onRemoved() into handleMessage(),
 * which parses the interface path and compares it with the device manager's map. A removal changes
 * the map here; an arrival is only announced, and entering the phone is left to the receivers.
 */
#include "device/winmessageproc.h"

#include "device/devicemanager.h"
#include "device/usbids.h"
#include "platform/usbdevices.h"

WinMessageProc::WinMessageProc(QObject *parent) : QObject(parent) {}

void WinMessageProc::attach(UsbDeviceSource *source)
{
    // Attaching the same source twice would deliver each event twice.
    connect(source, &UsbDeviceSource::deviceArrived, this, &WinMessageProc::onArrived);
    connect(source, &UsbDeviceSource::deviceRemoved, this, &WinMessageProc::onRemoved);
}

void WinMessageProc::onArrived(const UsbDeviceFacts &device)
{
    handleMessage(DeviceArrival, device.interfacePath());
}

void WinMessageProc::onRemoved(const UsbDeviceFacts &device)
{
    handleMessage(DeviceRemoveComplete, device.interfacePath());
}

void WinMessageProc::handleMessage(int event, const QString &interfacePath)
{
    const ST_USB usb = usbFromInterfacePath(interfacePath);
    // A malformed path yields a default record without a class, so it is dropped here as well.
    if (usb.interfaceClass.compare(QLatin1String(usbDeviceInterfaceGuid), Qt::CaseInsensitive) != 0)
        return;
    DeviceManager *manager = DeviceManager::instance();
    switch (event) {
    case DeviceArrival:
        // Any phone not listed yet, also beside one that is: the user chooses among them.
        if (manager->findKey(usb.instanceId).isEmpty())
            emit signalDevicInterfaceChanged(QStringLiteral("Add"), usb);
        return;
    case DeviceRemoveComplete: {
        const QString key = manager->findKey(usb.instanceId);
        if (key.isEmpty())
            return;
        // The entry goes before the signal is sent, so directly connected receivers see the map
        // without the phone. The key findKey() returned is used, not the instance id from the
        // path.
        manager->removeDevice(key);
        emit signalDevicInterfaceChanged(QStringLiteral("Remove"), usb);
        return;
    }
    default:
        return;
    }
}
