// The adb client's "devices" listing, read line by line:
//
//   * daemon not running; starting now at tcp:5037      <- server messages, skipped
//   * daemon started successfully
//   List of devices attached                            <- header, skipped
//   0123456789ABCDEF\tdevice                            <- serial TAB state
//   emulator-5554\toffline
//   R58M123\tunauthorized
//   5200a1b2\tno permissions (user in plugdev group; are your udev rules wrong?); see [...]
//
// Lines end in "\n" (a "\r" before it is dropped). A listing that says the server is out of date
// ("adb server is out of date.  killing...") is not trusted: the server is being replaced.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct AdbDeviceEntry
{
    QString serial;
    QString state;   // "device", "offline", "unauthorized", "no permissions (...)", ...

    bool isReady() const { return state == QLatin1String("device"); }
};

struct AdbDeviceList
{
    QList<AdbDeviceEntry> devices;   // in the order listed
    bool staleServer = false;        // the client announced that it kills an out-of-date server

    // The entry of the serial, compared ignoring case; nullptr when it is not listed.
    const AdbDeviceEntry *find(const QString &serial) const;
    // The first entry in the state "device"; nullptr when there is none.
    const AdbDeviceEntry *firstReady() const;
};

AdbDeviceList parseAdbDeviceList(const QByteArray &output);
