// The USB devices present on this PC and their arrivals and removals, as udev reports them.
// Each device is described in the terms the device manager works with: ids, an instance id of the
// form USB\VID_xxxx&PID_xxxx\<serial>, descriptions, compatible ids built from the interfaces, and a
// node status that tells whether this program may open the device.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

struct UsbInterfaceFacts
{
    int number = 0;
    int interfaceClass = 0;
    int subClass = 0;
    int protocol = 0;
    QString name;   // the interface's string descriptor ("ADB Interface" on many phones)
};

struct UsbDeviceFacts
{
    QString sysPath;        // where udev knows the device; the key for its removal
    QString vendorId;       // four hexadecimal digits, as sysfs writes them
    QString productId;
    QString revision;       // bcdDevice
    QString serial;         // the serial string descriptor; empty when the device has none
    QString product;        // the product string descriptor
    QString manufacturer;
    QString port;           // bus and port path, such as "1-1.2"
    int deviceClass = 0;
    int deviceSubClass = 0;
    int deviceProtocol = 0;
    bool accessible = true; // this user may open the device node (on Linux a phone needs no driver,
                            // only access rights)
    QList<UsbInterfaceFacts> interfaces;

    // The serial when it can name the device, otherwise an id made up from the port that, like the
    // ids Windows makes up, holds "&" so that it never passes for a serial.
    QString instancePart() const;
    // "USB\VID_18D1&PID_4EE7\<instance part>"
    QString instanceId() const;
    // The device-interface path of the USB device class:
    // "\\?\USB#VID_18D1&PID_4EE7#<instance part>#{A5DCBF10-6530-11D2-901F-00C04FB951ED}"
    QString interfacePath() const;
    // "USB\VID_18D1&PID_4EE7&REV_0223"
    QString hardwareId() const;
    // "USB\DevClass_00&SubClass_00&Prot_00"
    QString compatibleIds() const;
    // Configuration-manager status and problem number: a working device "10:0" (driver loaded,
    // started); one this user cannot open "1024:28" (has-problem, driver not installed).
    QString nodeStatus() const;
    // "USB" while the device can be opened, empty otherwise: the class stands for a working driver.
    QString className() const;

    // Child device of one interface: its id, description and compatible ids
    // ("USB\Class_ff&SubClass_42&Prot_01" for the adb interface).
    QString interfaceDeviceId(const UsbInterfaceFacts &iface) const;
    QString interfaceDescription(const UsbInterfaceFacts &iface) const;
    static QString interfaceCompatibleIds(const UsbInterfaceFacts &iface);
};

Q_DECLARE_METATYPE(UsbDeviceFacts)

// The class GUID of USB device interfaces, braces included.
extern const char usbDeviceInterfaceGuid[];

class UsbDeviceSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Every USB device present now (not hubs' interfaces), with their interfaces.
    virtual QList<UsbDeviceFacts> presentDevices() = 0;
    // Starts reporting arrivals and removals; false when the system cannot report them.
    virtual bool startMonitoring() = 0;

signals:
    void deviceArrived(const UsbDeviceFacts &device);
    void deviceRemoved(const UsbDeviceFacts &device);
    // The facts of a present device changed (udev's "change" or "bind"), such as its access rights
    // once a udev rule has granted them.
    void deviceChanged(const UsbDeviceFacts &device);
};

// The source the program reads: udev, unless a test has put another one in its place.
UsbDeviceSource *usbDeviceSource();
// Replaces the source (not owned); nullptr restores udev.
void setUsbDeviceSource(UsbDeviceSource *source);
