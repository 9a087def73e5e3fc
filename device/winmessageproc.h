// Device arrivals and removals, turned into the device manager's change events "Add" and "Remove".
#pragma once

#include "core/sessionrecords.h"

#include <QObject>
#include <QString>

class UsbDeviceSource;
struct UsbDeviceFacts;

class WinMessageProc : public QObject
{
    Q_OBJECT
public:
    // The two device messages that matter.
    enum DeviceEvent { DeviceArrival = 0x8000, DeviceRemoveComplete = 0x8004 };

    explicit WinMessageProc(QObject *parent = nullptr);

    // Listens to the source's arrivals and removals (not owned).
    void attach(UsbDeviceSource *source);

    // One device message for a device-interface path. Interfaces of other classes than USB
    // devices are ignored; an arrival counts only while the device map is empty; a removal only
    // for a device of the map, whose entry it removes.
    void handleMessage(int event, const QString &interfacePath);

signals:
    void signalDevicInterfaceChanged(const QString &kind, const ST_USB &usb);

private:
    void onArrived(const UsbDeviceFacts &device);
    void onRemoved(const UsbDeviceFacts &device);
};
