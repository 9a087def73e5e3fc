/*
 * Cuts USB device names into vendor id, product id and instance id by position alone. Nothing
 * checks that the ids are hexadecimal or that the prefixes are the expected ones.
 */
#include "device/usbids.h"

#include <QStringList>

ST_USB usbFromInterfacePath(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('#'), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return ST_USB();
    const QStringList ids = parts.at(1).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (ids.size() < 2)
        return ST_USB();
    ST_USB usb;
    // The first four characters are "VID_" and "PID_"; whatever they are, they are dropped.
    usb.pid = ids.at(1).mid(4);
    usb.vid = ids.at(0).mid(4);
    usb.instanceId = parts.at(2);
    // With exactly three parts this is the instance id again, so a caller comparing it with a
    // class GUID finds no match.
    usb.interfaceClass = parts.last();
    return usb;
}

ST_USB usbFromInstanceId(const QString &instanceId)
{
    const QStringList parts = instanceId.split(QLatin1Char('\\'), Qt::KeepEmptyParts);
    ST_USB usb;
    if (parts.size() <= 2)
        return usb;
    const QStringList ids = parts.at(1).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    // Unlike the path form, a malformed id part still leaves a record with the instance id set.
    if (ids.size() > 1) {
        usb.pid = ids.at(1).mid(4);
        usb.vid = ids.at(0).mid(4);
    }
    usb.instanceId = parts.at(2);
    return usb;
}

// "0123ABC" passes and "5&1a2b&0&2" does not; an empty id passes too.
bool hasSerialInstanceId(const QString &id)
{
    return !id.contains(QLatin1Char('&')) && !id.contains(QLatin1Char('_'));
}
