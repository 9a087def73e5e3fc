// Descriptions of USB devices in the device manager's terms.
#include "platform/usbdevices.h"

#include "platform/udevusbsource.h"

#include <QPointer>

const char usbDeviceInterfaceGuid[] = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";

namespace {

// Two lower-case digits of the lowest byte: 1 gives "01" and 255 gives "ff". The mask keeps the
// width at two.
QString hex2(int value)
{
    return QStringLiteral("%1").arg(value & 0xff, 2, 16, QLatin1Char('0'));
}

// A serial names the device only when it is plain printable ASCII without the characters that
// separate the parts of device ids.
bool isUsableSerial(const QString &serial)
{
    if (serial.isEmpty())
        return false;
    for (const QChar c : serial) {
        const ushort u = c.unicode();
        // The lower bound shuts out the space too, so a serial such as "AB 12" makes
        // instancePart() fall back to the port.
        if (u <= 0x20 || u >= 0x7f || c == QLatin1Char('\\') || c == QLatin1Char('#') || c == QLatin1Char(','))
            return false;
    }
    return true;
}

} // namespace

QString UsbDeviceFacts::instancePart() const
{
    if (isUsableSerial(serial))
        return serial;
    // A local copy, since replace() edits in place and this method is const. Port "1-1.2" becomes
    // "1&1&2" and the result "6&0&1&1&2"; an empty port gives "6&0&0".
    QString port = this->port;
    port.replace(QLatin1Char('-'), QLatin1Char('&')).replace(QLatin1Char('.'), QLatin1Char('&'));
    return QStringLiteral("6&0&") + (port.isEmpty() ? QStringLiteral("0") : port);
}

QString UsbDeviceFacts::instanceId() const
{
    // sysfs writes the ids in lower case, while these id strings carry them in upper case.
    return QStringLiteral("USB\\VID_") + vendorId.toUpper() + QStringLiteral("&PID_") + productId.toUpper()
           + QLatin1Char('\\') + instancePart();
}

QString UsbDeviceFacts::interfacePath() const
{
    return QStringLiteral("\\\\?\\USB#VID_") + vendorId.toUpper() + QStringLiteral("&PID_") + productId.toUpper()
           + QLatin1Char('#') + instancePart() + QLatin1Char('#') + QLatin1String(usbDeviceInterfaceGuid);
}

QString UsbDeviceFacts::hardwareId() const
{
    QString id = QStringLiteral("USB\\VID_") + vendorId.toUpper() + QStringLiteral("&PID_") + productId.toUpper();
    // Without a revision the whole "&REV_" part is left out rather than left empty.
    if (!revision.isEmpty())
        id += QStringLiteral("&REV_") + revision.toUpper();
    return id;
}

QString UsbDeviceFacts::compatibleIds() const
{
    return QStringLiteral("USB\\DevClass_") + hex2(deviceClass) + QStringLiteral("&SubClass_") + hex2(deviceSubClass)
           + QStringLiteral("&Prot_") + hex2(deviceProtocol);
}

QString UsbDeviceFacts::nodeStatus() const
{
    return accessible ? QStringLiteral("10:0") : QStringLiteral("1024:28");
}

QString UsbDeviceFacts::className() const
{
    return accessible ? QStringLiteral("USB") : QString();
}

QString UsbDeviceFacts::interfaceDeviceId(const UsbInterfaceFacts &iface) const
{
    // The interface number is written in decimal, padded to two digits: 3 gives "&MI_03". It is
    // appended to the instance part as well, so interfaces of one device differ there too.
    const QString mi = QStringLiteral("&MI_") + QStringLiteral("%1").arg(iface.number, 2, 10, QLatin1Char('0'));
    return QStringLiteral("USB\\VID_") + vendorId.toUpper() + QStringLiteral("&PID_") + productId.toUpper() + mi
           + QLatin1Char('\\') + instancePart() + mi;
}

QString UsbDeviceFacts::interfaceDescription(const UsbInterfaceFacts &iface) const
{
    // Interfaces without a string descriptor share the product's name, which may itself be empty.
    return iface.name.isEmpty() ? product : iface.name;
}

QString UsbDeviceFacts::interfaceCompatibleIds(const UsbInterfaceFacts &iface)
{
    return QStringLiteral("USB\\Class_") + hex2(iface.interfaceClass) + QStringLiteral("&SubClass_")
           + hex2(iface.subClass) + QStringLiteral("&Prot_") + hex2(iface.protocol);
}

namespace {
// A QPointer becomes null when the replacement is destroyed, so usbDeviceSource() then returns to
// udev without a dangling pointer.
QPointer<UsbDeviceSource> replacement;
}

UsbDeviceSource *usbDeviceSource()
{
    if (replacement)
        return replacement;
    // Lives until exit; its monitor must outlast every window.
    static UdevUsbSource *system = new UdevUsbSource;
    return system;
}

// Only later calls of usbDeviceSource() see the change; signal connections already made to the
// former source stay with it.
void setUsbDeviceSource(UsbDeviceSource *source)
{
    replacement = source;
}
