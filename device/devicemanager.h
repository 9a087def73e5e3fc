// The phones present on the USB bus: recognises them, sends the UI their list and carries out the
// user's choice of a phone. Lives in the GUI thread.
#pragma once

#include "app/core/sessionrecords.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class DeviceNode;

class DeviceManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use; lives until exit.
    static DeviceManager *instance();
    ~DeviceManager() override;

    // [{"instanceId":"USB#VID_18D1&PID_4EE7#0123","phoneModel":"Nexus 5"},...] over the nodes whose
    // instance id is a serial, in key order; "" (and the pop-up windows hidden) with an empty map.
    QString deviceListJson();

    // The adb list, then the USB devices, then the devices this user may not open: the first pass
    // that finds a phone ends the search.
    bool hasAndroidPhone();
    // Start-up, when the adb list had no phone: the two device passes; sends 40005 when a phone is found.
    void refreshDevices();
    bool reconcileDevices();
    bool detectByInterfaces();
    void clearDevices();
    // True when the adb client lists the key in the state "device"; serial is the client's spelling.
    bool adbSerialFor(const QString &key, QString *serial);
    // The device cache first, then the backend.
    bool isKnownAndroidDevice(DeviceNode *node);

    // The device map. Nodes that leave it are deleted later, never while a caller may hold them.
    void insertDevice(const QString &key, DeviceNode *node);
    bool removeDevice(const QString &key);
    // The first key, in key order, equal to the instance id when both are upper-cased; empty if none.
    QString findKey(const QString &instanceId) const;
    DeviceNode *device(const QString &key) const;
    QStringList deviceKeys() const { return m_devices.keys(); }
    bool isEmpty() const { return m_devices.isEmpty(); }

public slots:
    void slotDeviceChanged(const QString &kind, const ST_USB &usb);
    void slotNotifyFromUi(qint64 code, const QStringList &data);
    void slotSysDriverEvent();

signals:
    // The main window's side of a choice: the selected phone changed; start the adb control.
    void signalCurrentDeviceChanged(const STUUSBINFO &info);
    void signalStartAdbManager(const QString &serial);
    // Web requests through the dispatcher: 20017 (unrecognised devices), 20020 (driver search).
    void signalRequestData(int code, const QStringList &data);
    void signalHidePopupViews();
    void signalShowMention(int code, const QStringList &data);

private:
    DeviceManager();
    void sendList(int code, bool asResponse);
    void clearSelection();
    bool wlanPhoneSelected() const;
    void connectUsb(const QString &requested);
    void checkDebugging();
    void choose(const QString &serial);

    QMap<QString, DeviceNode *> m_devices;   // owned
};
