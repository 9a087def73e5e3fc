// The phones present on the USB bus: recognises them, sends the UI their list and carries out the
// user's choice of a phone. Lives in the GUI thread.
#pragma once

#include <QDeadlineTimer>

#include "core/sessionrecords.h"
#include "core/toolprocess.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

class DeviceNode;
class ListenWifiManager;
class QTcpSocket;
struct AdbDeviceEntry;
struct AdbDeviceList;

class DeviceManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use; lives until exit.
    static DeviceManager *instance();
    ~DeviceManager() override;

    // [{"instanceId":"USB#VID_18D1&PID_4EE7#0123","phoneModel":"Nexus 5","state":"device"},...] over
    // the nodes whose instance id is a serial, in key order; "state" is the adb client's state of the
    // phone, "" when it does not list it. "" (and the pop-up windows hidden) with an empty map.
    // Once the list has gone out, a phone listed but not ready gets its hint and is followed.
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
    // How long the adb client's last listing of `serial` as ready still counts as current (a
    // listing read for a selection a moment ago); expired when it was not listed ready.
    QDeadlineTimer listedReady(const QString &serial) const;

    // While a listed phone is not ready, the adb client's list is read again every interval (off
    // this thread), until each such phone is ready or gone. ADBPOLLMS of SYSINFO, 2000 by default.
    void setAdbPollInterval(int ms) { m_adbWatch.setInterval(ms); }
    bool isFollowingAdb() const { return m_adbWatch.isActive() || m_pollInFlight; }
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

    // The agents' announcements are heard on UDP port 2888 of every address unless moved (tests).
    void listenForPhones(quint16 port, const QHostAddress &address);
    quint16 announcementPort() const;
    ListenWifiManager *wifiListener() const { return m_wifiListener; }
    // A WLAN pairing's address must accept the agent's port within this time (3000 ms).
    void setPairingLimit(int ms) { m_pairingLimit.setInterval(ms); }
    bool isPairing() const;

public slots:
    void slotWifi(bool error, int code, const QStringList &data);
    void slotDeviceChanged(const QString &kind, const ST_USB &usb);
    void slotNotifyFromUi(qint64 code, const QStringList &data);
    void slotSysDriverEvent();

signals:
    // The main window's side of a choice: the selected phone changed; start the adb control.
    void signalCurrentDeviceChanged(const STUUSBINFO &info);
    void signalStartAdbManager(const QString &serial);
    // A phone paired over the WLAN answers at its address: its session starts (no adb set-up).
    void signalWlanPhoneReady();
    // Web requests through the dispatcher: 20017 (unrecognised devices), 20020 (driver search).
    void signalRequestData(int code, const QStringList &data);
    void signalHidePopupViews();
    void signalShowMention(int code, const QStringList &data);
    // The selected phone (its key) cannot be used by the adb client for want of access: the driver
    // step takes it over. An empty key: no phone waits for that step any more.
    void signalDriverStep(const QString &key);

private:
    DeviceManager();
    void sendList(int code, bool asResponse);
    void clearSelection();
    // True when serial names the selected USB phone.
    bool isSelectedPhone(const QString &serial) const;
    // udev reports the selected phone removed: its session ends at once, then the phones still
    // present are listed.
    void selectedPhoneRemoved(const QString &serial);
    bool wlanPhoneSelected() const;
    void connectUsb(const QString &requested);
    void checkDebugging();
    // The phone the USB guide is about while none is selected: the one waited for, else the first
    // listed but not ready; empty when there is none.
    QString waitingPhone() const;
    void choose(const QString &serial);
    // The adb client's entry of the key, read now; false when it is not listed (or did not run).
    bool adbEntryFor(const QString &key, AdbDeviceEntry *entry);
    // The hint the screens have for a phone listed in the state: the offline label, or the USB
    // debugging guide (which asks to accept this computer on the phone).
    void sendStateHint(const QString &state);
    // Hints for the phones whose not-ready state the screens were not told yet; starts following them.
    void noteAdbStates();
    void followAdbStates();
    void pollAdb();
    void adbPolled(const ToolRun &run);
    void applyAdbList(const AdbDeviceList &list);
    void abandonConnect();
    // Lets udev settle (DriverStatus); true when the screens were told a driver step runs.
    bool waitForUdev();
    // Tells the screens a driver step runs (unless told) and hands the phone to it.
    void startDriverStep(const QString &key, bool told);
    // The WLAN pairing (151005): the code's address must accept the agent's port.
    void pairWlan(const QString &code);
    void pairingEnded(bool connected);

    QMap<QString, DeviceNode *> m_devices;   // owned
    QHash<QString, QString> m_hinted;        // key -> the not-ready state the screens were told of
    QString m_readySerial;                   // the serial the last lookup found ready, and until when
    QDeadlineTimer m_readyUntil{0};          // that counts as current
    QString m_pendingConnect;                // the key the user asked to connect while it was not ready
    bool m_statesDue = false;
    QTimer m_adbWatch;
    QFutureWatcher<ToolRun> m_poll;
    bool m_pollInFlight = false;
    ListenWifiManager *m_wifiListener = nullptr;  // owned
    QTcpSocket *m_pairing = nullptr;              // owned; the address being tested
    QString m_pairingAddress;
    QTimer m_pairingLimit;
};
