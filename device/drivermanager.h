// The driver step of a phone that the adb client cannot use. On Linux a phone needs no driver,
// only the right to open its USB device (a udev rule): the step checks that right, tells the user
// how to grant it, and connects the phone again once udev reports it granted. Nothing is
// downloaded and nothing runs with administrator rights.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QEventLoop;
struct UsbDeviceFacts;

// Lets udev finish the device events it is working through (a phone just plugged in, its rules
// being applied) before the device manager examines a phone.
class DriverStatus : public QObject
{
    Q_OBJECT
public:
    // signalDriverInstalling reaches the device manager's slotSysDriverEvent.
    explicit DriverStatus(QObject *parent = nullptr);

    // Returns at once when udev's queue is empty; otherwise waits (handling events) until it is,
    // until a USB device arrives or leaves, or for the wait limit at most. The first time it finds
    // events pending it emits signalDriverInstalling(). True when the queue was found empty.
    bool waitNoPendingInstalls();
    bool reported() const { return m_reported; }

    // 10 s and a look every 100 ms unless a test shortens them.
    static void setWaitLimits(int limitMs, int pollMs);

public slots:
    void stop();

signals:
    void signalDriverInstalling();
    void signalDriverInstallError();

private:
    bool m_running = false;
    bool m_reported = false;
    QEventLoop *m_loop = nullptr;   // the running wait's loop, on its stack
};

class DriverManager : public QObject
{
    Q_OBJECT
public:
    explicit DriverManager(QObject *parent = nullptr);

    // A driver search's answer leads to the access check of the selected phone; nothing is
    // downloaded or run.
    void downloadDriver(const QString &url, const QString &exec);

    // The phone (device-map key) followed while it lacks access; empty when none.
    QString followed() const { return m_followed; }

    // The reconnection text of a phone: "USB#VID_18D1&PID_4EE7#0123ABC".
    static QString reconnectionKey(const QString &vid, const QString &pid, const QString &serial);
    // The udev rule that gives the logged-in user access to the vendor's phones.
    static QString udevRuleFor(const QString &vendorId);

public slots:
    // From DeviceManager::signalDriverStep: the selected phone's access is checked; an empty key
    // ends the following.
    void slotDriverStep(const QString &key);
    // The selected phone changed: no phone is followed any more.
    void slotDeviceChange();

signals:
    // The reconnection: 151004 with the phone's reconnection key.
    void signalRequestData(int code, const QStringList &data);

private:
    void checkAccess(const QString &key);
    void reconnect(const QString &key, const UsbDeviceFacts &facts);
    void onUsbEvent(const UsbDeviceFacts &facts);

    QString m_followed;
    QSet<QString> m_reconnected;   // keys connected again after a check found access: once each
};
