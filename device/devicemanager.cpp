#include "device/devicemanager.h"

#include "core/jsontext.h"

#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "core/toolprocess.h"
#include "core/uinotifier.h"
#include "device/adbdevicelist.h"
#include "device/cping.h"
#include "device/devicenode.h"
#include "device/drivermanager.h"
#include "device/recognition.h"
#include "device/usbids.h"
#include "device/wifipairing.h"
#include "device/xmloperation.h"
#include "platform/usbdevices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMutex>
#include <QPointer>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

Q_LOGGING_CATEGORY(lcWlanPairing, "marlo.wlan.pairing")

namespace {

QMutex instanceMutex;
DeviceManager *theInstance = nullptr;

const QString androidFlag = QStringLiteral("AndroidXml");
const QString unknownFlag = QStringLiteral("UnknowCommitXml");

constexpr int defaultAdbPollMs = 2000;
constexpr quint16 phoneAnnouncementPort = 2888;
constexpr int pairingLimitMs = 3000;
// One reading of the adb client's list while following a phone: it answers at once unless its
// server is starting.
constexpr int adbPollRunMs = 10000;
// A listing this recent still tells whether a phone is ready: the set-up right after a selection
// does not ask the adb client again.
constexpr int listingFreshMs = 2000;

// A setting of SYSINFO in milliseconds; the default when absent or out of range.
int configuredMs(const char *key, int fallback)
{
    int value = fallback;
    if (GetSysCfgInt("SYSTEM", "SYSINFO", key, value) != SysCfgOk || value < 10 || value > 600000)
        return fallback;
    return value;
}

} // namespace

DeviceManager *DeviceManager::instance()
{
    QMutexLocker lock(&instanceMutex);
    if (!theInstance)
        theInstance = new DeviceManager;
    return theInstance;
}

DeviceManager::DeviceManager() : QObject(nullptr)
{
    registerSessionMetaTypes();
    m_adbWatch.setSingleShot(true);
    m_adbWatch.setInterval(configuredMs("ADBPOLLMS", defaultAdbPollMs));
    connect(&m_adbWatch, &QTimer::timeout, this, &DeviceManager::pollAdb);
    connect(&m_poll, &QFutureWatcher<ToolRun>::finished, this, [this] { adbPolled(m_poll.result()); });
    m_pairingLimit.setSingleShot(true);
    m_pairingLimit.setInterval(pairingLimitMs);
    connect(&m_pairingLimit, &QTimer::timeout, this, [this] { pairingEnded(false); });
    listenForPhones(phoneAnnouncementPort, QHostAddress::AnyIPv4);
}

DeviceManager::~DeviceManager()
{
    qDeleteAll(m_devices);
    delete m_wifiListener;
}

void DeviceManager::insertDevice(const QString &key, DeviceNode *node)
{
    DeviceNode *previous = m_devices.value(key);
    m_devices.insert(key, node);
    if (previous && previous != node)
        previous->deleteLater();
}

bool DeviceManager::removeDevice(const QString &key)
{
    DeviceNode *node = m_devices.take(key);
    // A phone plugged in again is told its hint again.
    m_hinted.remove(key);
    if (!node)
        return false;
    node->deleteLater();
    return true;
}

QString DeviceManager::findKey(const QString &instanceId) const
{
    const QString wanted = instanceId.toUpper();
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        if (it.key().toUpper() == wanted)
            return it.key();
    }
    return QString();
}

DeviceNode *DeviceManager::device(const QString &key) const
{
    return m_devices.value(key);
}

void DeviceManager::clearDevices()
{
    for (DeviceNode *node : qAsConst(m_devices))
        node->deleteLater();
    m_devices.clear();
}

QString DeviceManager::deviceListJson()
{
    // The hints follow the list, whoever sends it.
    if (!m_statesDue) {
        m_statesDue = true;
        QMetaObject::invokeMethod(this, &DeviceManager::noteAdbStates, Qt::QueuedConnection);
    }
    if (m_devices.isEmpty()) {
        emit signalHidePopupViews();
        return QString();
    }
    QStringList items;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        const DeviceNode *node = it.value();
        if (!hasSerialInstanceId(node->usbInfo().instanceId))
            continue;
        QString id = node->deviceId();
        id.replace(QLatin1Char('\\'), QLatin1Char('#'));
        items << QStringLiteral("{\"instanceId\":\"") + jsonEscaped(id) + QStringLiteral("\",\"phoneModel\":\"")
                     + jsonEscaped(node->model()) + QStringLiteral("\",\"state\":\"") + jsonEscaped(node->adbState())
                     + QStringLiteral("\"}");
    }
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool DeviceManager::adbEntryFor(const QString &key, AdbDeviceEntry *entry)
{
    const ToolRun run = runTool(adbClientPath(), {QStringLiteral("devices")});
    if (!run.started)
        return false;
    const AdbDeviceList list = parseAdbDeviceList(run.output);
    const AdbDeviceEntry *found = list.find(key);
    if (!found)
        return false;
    *entry = *found;
    if (found->isReady()) {
        m_readySerial = found->serial;
        m_readyUntil = QDeadlineTimer(listingFreshMs);
    }
    return true;
}

QDeadlineTimer DeviceManager::listedReady(const QString &serial) const
{
    return serial == m_readySerial ? m_readyUntil : QDeadlineTimer(0);
}

bool DeviceManager::adbSerialFor(const QString &key, QString *serial)
{
    AdbDeviceEntry entry;
    if (!adbEntryFor(key, &entry) || !entry.isReady())
        return false;
    if (serial)
        *serial = entry.serial;
    return true;
}

// --- phones listed but not ready -----------------------------------------------------------------

void DeviceManager::sendStateHint(const QString &state)
{
    if (state == QLatin1String("offline"))
        UiNotifier::instance()->notify(false, CommandCode::CHECK_PHONE_OFFLINE, {QStringLiteral("offline")});
    else if (state == QLatin1String("unauthorized"))
        UiNotifier::instance()->notify(false, CommandCode::CHECK_USB_MODEL_OPEN, {});
    // "no permissions" is no matter of USB debugging: the list shows the state, and choosing the
    // phone leads to the driver step, which says how to grant access.
}

void DeviceManager::noteAdbStates()
{
    m_statesDue = false;
    QHash<QString, QString> told;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        const DeviceNode *node = it.value();
        if (!node->isListedNotReady())
            continue;
        told.insert(it.key(), node->adbState());
        if (m_hinted.value(it.key()) == node->adbState())
            continue;
        sendStateHint(node->adbState());
        // The guide now on screen waits for this phone, as if its connect had been asked for: it is
        // connected once it is ready, unless the user picks another way (or phone) first.
        if (m_pendingConnect.isEmpty() && !hasCurrentDevice())
            m_pendingConnect = it.key();
    }
    m_hinted = told;
    followAdbStates();
}

void DeviceManager::followAdbStates()
{
    bool waiting = false;
    for (const DeviceNode *node : qAsConst(m_devices))
        waiting = waiting || node->isListedNotReady();
    if (!waiting) {
        m_adbWatch.stop();
        m_pendingConnect.clear();
        return;
    }
    if (!m_pollInFlight && !m_adbWatch.isActive())
        m_adbWatch.start();
}

void DeviceManager::pollAdb()
{
    if (m_pollInFlight)
        return;
    m_pollInFlight = true;
    const QString client = adbClientPath();
    m_poll.setFuture(QtConcurrent::run([client] { return runTool(client, {QStringLiteral("devices")}, adbPollRunMs); }));
}

void DeviceManager::adbPolled(const ToolRun &run)
{
    m_pollInFlight = false;
    if (run.started && run.finished) {
        const AdbDeviceList list = parseAdbDeviceList(run.output);
        // A server being replaced lists nothing meaningful: read again next time.
        if (!list.staleServer)
            applyAdbList(list);
    }
    followAdbStates();
}

void DeviceManager::applyAdbList(const AdbDeviceList &list)
{
    bool changed = false;
    bool selectedGone = false;
    QString readySerial;
    const CurrentDevice current = currentDeviceInfo();
    const QStringList keys = m_devices.keys();
    for (const QString &key : keys) {
        DeviceNode *node = m_devices.value(key);
        if (!node->isListedNotReady())
            continue;
        const AdbDeviceEntry *entry = list.find(key);
        if (!entry) {
            if (current.selected && current.info.device.compare(key, Qt::CaseInsensitive) == 0)
                selectedGone = true;
            if (m_pendingConnect == key)
                m_pendingConnect.clear();
            removeDevice(key);
            changed = true;
            continue;
        }
        if (entry->state == node->adbState())
            continue;
        node->setAdbState(entry->state);
        changed = true;
        if (entry->isReady() && m_pendingConnect == key)
            readySerial = entry->serial;
    }

    if (!changed)
        return;
    sendList(CommandCode::APP_UI_USB_LIST, true);
    if (selectedGone || (m_devices.isEmpty() && !current.selected)) {
        clearSelection();
        sendList(CommandCode::USB_DISCONECTED, false);
    }
    if (!readySerial.isEmpty() && !current.selected) {
        // The guide waited for this phone before any was selected (its hint came with the list):
        // connected the way a click on it does, which selects it.
        const QString key = m_pendingConnect;
        m_pendingConnect.clear();
        connectUsb(key);
    } else if (!readySerial.isEmpty()) {
        // The user asked for this phone while it was not ready: connect it now.
        m_pendingConnect.clear();
        updateCurrentDevice([&readySerial](CurrentDevice &device) {
            device.info.device = readySerial;
            device.selected = true;
        });
        choose(readySerial);
    }
}

void DeviceManager::abandonConnect()
{
    const bool waited = !m_pendingConnect.isEmpty();
    m_pendingConnect.clear();
    emit signalDriverStep(QString());
    if (waited)
        sendList(CommandCode::APP_UI_USB_LIST, true);
}

// --- the driver step -----------------------------------------------------------------------------

bool DeviceManager::waitForUdev()
{
    // udev may still be applying the rules of a phone just plugged in; the screens hear 100001
    // when it is.
    DriverStatus status;
    status.waitNoPendingInstalls();
    return status.reported();
}

void DeviceManager::startDriverStep(const QString &key, bool told)
{
    if (!told)
        UiNotifier::instance()->notify(false, CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START, {QString()});
    if (!isSignalConnected(QMetaMethod::fromSignal(&DeviceManager::signalDriverStep))) {
        // Nobody can take the step: it fails at once rather than leaving the screens waiting.
        UiNotifier::instance()->notify(false, CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR, {QString()});
        return;
    }
    emit signalDriverStep(key);
}

bool DeviceManager::isKnownAndroidDevice(DeviceNode *node)
{
    const ST_USB usb = node->usbInfo();
    XmlOperation cache;
    if (cache.hasDevice(usb.pid, usb.vid, usb.instanceId, androidFlag)) {
        node->setModel(cache.deviceModel(usb.pid, usb.vid, usb.instanceId, androidFlag));
        return true;
    }
    return PidVid().isAndroidPhone(node);
}

bool DeviceManager::reconcileDevices()
{
    const QList<UsbDeviceFacts> devices = usbDeviceSource()->presentDevices();
    QStringList unrecognised;
    for (const UsbDeviceFacts &device : devices) {
        const ST_USB usb = usbFromInstanceId(device.instanceId());
        // Owned here until the map takes it; the backend lookup below runs an event loop, during
        // which the map may change, so the node is never in the map while it is being examined.
        auto node = std::make_unique<InterfaceNode>(usb);
        node->setDeviceId(usb.instanceId);
        XmlOperation cache;
        if (isKnownAndroidDevice(node.get())) {
            if (!hasSerialInstanceId(usb.instanceId))
                continue;
            insertDevice(usb.instanceId, node.release());
            if (cache.hasDevice(usb.pid, usb.vid, usb.instanceId, unknownFlag))
                cache.removeDevice(usb.pid, usb.vid, usb.instanceId, unknownFlag);
            cache.addDevice(usb.pid, usb.vid, usb.instanceId.toUpper(), QString(), androidFlag);
            break;
        }
        if (!cache.hasDevice(usb.pid, usb.vid, usb.instanceId, unknownFlag)) {
            unrecognised << usb.pid + QLatin1Char('#') + usb.vid + QLatin1Char('#') + node->model()
                                + QLatin1Char('#') + usb.instanceId;
        }
    }
    if (!unrecognised.isEmpty())
        emit signalRequestData(CommandCode::TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT, unrecognised);
    return !m_devices.isEmpty();
}

bool DeviceManager::detectByInterfaces()
{
    const QList<UsbDeviceFacts> devices = usbDeviceSource()->presentDevices();
    for (const UsbDeviceFacts &device : devices) {
        // Only devices without a working driver: on Linux, those this user may not open.
        if (!device.className().isEmpty())
            continue;
        const ST_USB usb = usbFromInstanceId(device.instanceId().toLower());
        auto node = std::make_unique<InterfaceNode>(usb);
        if (isKnownAndroidDevice(node.get())) {
            node->setDeviceId(usb.instanceId);
            insertDevice(usb.instanceId, node.release());
            return true;
        }
    }
    return false;
}

bool DeviceManager::hasAndroidPhone()
{
    if (AdbDesc().isAndroidPhone(nullptr))
        return true;
    if (reconcileDevices())
        return true;
    return detectByInterfaces();
}

void DeviceManager::refreshDevices()
{
    if (!reconcileDevices())
        detectByInterfaces();
    if (!m_devices.isEmpty())
        sendList(CommandCode::APP_UI_USB_LIST, true);
}

void DeviceManager::sendList(int code, bool asResponse)
{
    const QStringList data{deviceListJson()};
    if (asResponse)
        UiNotifier::instance()->respond(false, code, data);
    else
        UiNotifier::instance()->notify(false, code, data);
}

void DeviceManager::clearSelection()
{
    updateCurrentDevice([](CurrentDevice &device) { device.selected = false; });
}

bool DeviceManager::wlanPhoneSelected() const
{
    const CurrentDevice current = currentDeviceInfo();
    return current.selected && current.info.device.contains(QLatin1Char('.'));
}

bool DeviceManager::isSelectedPhone(const QString &serial) const
{
    const CurrentDevice current = currentDeviceInfo();
    return current.selected && !serial.isEmpty() && current.info.device.compare(serial, Qt::CaseInsensitive) == 0;
}

void DeviceManager::selectedPhoneRemoved(const QString &serial)
{
    // The phone of the session is gone: the session ends now. The adb client is not asked first:
    // it may still list the phone for a while, or hang while it goes, and the window would wait
    // with it (the session's loads waiting on the phone's silent connections all the while).
    clearDevices();
    m_pendingConnect.clear();
    clearSelection();
    sendList(CommandCode::USB_DISCONECTED, false);
    // The phones still there are looked for off this thread, then listed.
    auto *listing = new QFutureWatcher<ToolRun>(this);   // deletes itself once read
    connect(listing, &QFutureWatcher<ToolRun>::finished, this, [this, listing, serial] {
        const ToolRun run = listing->result();
        listing->deleteLater();
        if (hasCurrentDevice())
            return;   // another phone was chosen meanwhile; its choice listed the phones
        if (!(run.started && run.finished && AdbDesc().enterListedPhone(run.output)) && !reconcileDevices())
            detectByInterfaces();
        // A late listing of the phone udev reported gone does not bring it back.
        bool present = false;
        for (const UsbDeviceFacts &device : usbDeviceSource()->presentDevices())
            present = present || device.serial.compare(serial, Qt::CaseInsensitive) == 0;
        if (!present)
            removeDevice(findKey(serial));
        sendList(CommandCode::APP_UI_USB_LIST, true);
    });
    const QString client = adbClientPath();
    listing->setFuture(QtConcurrent::run([client] { return runTool(client, {QStringLiteral("devices")}); }));
}

void DeviceManager::slotDeviceChanged(const QString &kind, const ST_USB &usb)
{
    if (kind == QLatin1String("Add")) {
        // A phone plugged in (again) is told its hint again.
        for (const QString &key : m_hinted.keys()) {
            if (key.compare(usb.instanceId, Qt::CaseInsensitive) == 0)
                m_hinted.remove(key);
        }
        if (!hasAndroidPhone()) {
            clearSelection();
            sendList(CommandCode::USB_DISCONECTED, false);
        }
        sendList(CommandCode::APP_UI_USB_LIST, true);
        return;
    }
    if (kind == QLatin1String("Remove")) {
        if (wlanPhoneSelected())
            return;
        if (isSelectedPhone(usb.instanceId)) {
            selectedPhoneRemoved(usb.instanceId);
            return;
        }
        clearDevices();
        if (!hasAndroidPhone())
            clearSelection();
        sendList(CommandCode::APP_UI_USB_LIST, true);
        sendList(CommandCode::USB_DISCONECTED, false);
        return;
    }
    clearDevices();
    if (hasAndroidPhone()) {
        sendList(CommandCode::APP_UI_USB_LIST, true);
        return;
    }
    if (wlanPhoneSelected() || !m_devices.isEmpty())
        return;
    clearSelection();
    sendList(CommandCode::USB_DISCONECTED, false);
    sendList(CommandCode::APP_UI_USB_LIST, true);
}

void DeviceManager::choose(const QString &serial)
{
    // A USB phone's agent is reached through the adb forward.
    setAgentHost(QStringLiteral("127.0.0.1"));
    emit signalCurrentDeviceChanged(STUUSBINFO());
    emit signalStartAdbManager(serial);
}

void DeviceManager::slotNotifyFromUi(qint64 code, const QStringList &data)
{
    switch (code) {
    case CommandCode::USB_MODEL_OPEN_CLICKED:
        checkDebugging();
        return;
    case CommandCode::OPEN_USB_CONNECTTION:
        connectUsb(data.value(0));
        return;
    case CommandCode::CHANGE_CONNECTTION_TYPE:
        // The user went back to the connection panel: nothing waits for this attempt any more.
        abandonConnect();
        return;
    case CommandCode::OPEN_WIFI_CONNECTTION:
        pairWlan(data.value(0));
        return;
    default:
        return;
    }
}

void DeviceManager::checkDebugging()
{
    if (!hasCurrentDevice()) {
        // The guide came up for a phone listed but not ready, before any connect was asked for:
        // its button connects that phone.
        const QString waiting = waitingPhone();
        if (!waiting.isEmpty()) {
            connectUsb(waiting);
            return;
        }
        UiNotifier::instance()->notify(false, CommandCode::CHECK_USB_MODEL_OPEN, {});
        return;
    }
    const QString address = currentDeviceInfo().info.device;
    AdbDeviceEntry listed;
    if (adbEntryFor(address, &listed)) {
        if (listed.isReady()) {
            // Ready now: nothing waits for it any more, and adb is no longer asked again.
            if (DeviceNode *ready = device(findKey(address)))
                ready->setAdbState(listed.state);
            m_pendingConnect.clear();
            followAdbStates();
            choose(listed.serial);
            return;
        }
        // Still waiting for the phone (the PC not accepted yet): it is connected once it is ready.
        const QString key = findKey(address);
        if (DeviceNode *waiting = device(key)) {
            waiting->setAdbState(listed.state);
            m_pendingConnect = key;
            followAdbStates();
        }
        sendStateHint(listed.state);
        return;
    }
    const QString serial = address;
    QPointer<DeviceNode> node = device(serial);
    // The phone's interfaces change when debugging is switched on: read them again first.
    if (node)
        node->loadFromSystem();
    if (node && node->hasUsbDebugging()) {
        choose(serial);
        return;
    }
    emit signalShowMention(CommandCode::MENTIONS_USB_DEBUG_OFF, {QString()});
}

QString DeviceManager::waitingPhone() const
{
    if (m_devices.contains(m_pendingConnect))
        return m_pendingConnect;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        if (it.value()->isListedNotReady())
            return it.key();
    }
    return QString();
}

void DeviceManager::connectUsb(const QString &requested)
{
    // The list's key, or the "USB#VID_xxxx&PID_xxxx#<serial>" form the driver installation asks
    // with once it is done.
    QString key = requested;
    if (!m_devices.contains(key) && key.count(QLatin1Char('#')) >= 2)
        key = findKey(usbFromInterfacePath(key).instanceId);
    if (!m_devices.contains(key)) {
        clearSelection();
        sendList(CommandCode::USB_DISCONECTED, false);
        return;
    }
    m_pendingConnect.clear();
    AdbDeviceEntry listed;
    const bool isListed = adbEntryFor(key, &listed);
    const QString serial = isListed ? listed.serial : key;
    // Guarded: the node may leave the map while the adb client runs or a lookup waits.
    QPointer<DeviceNode> node = device(key);
    if (!node) {
        clearSelection();
        sendList(CommandCode::USB_DISCONECTED, false);
        return;
    }
    node->setAdbState(isListed ? listed.state : QString());
    CurrentDevice chosen;
    chosen.info.vid = node->usbInfo().vid;
    chosen.info.pid = node->usbInfo().pid;
    chosen.info.model = node->model();
    chosen.info.device = serial;
    chosen.selected = true;
    setCurrentDevice(chosen);
    if (isListed && listed.isReady()) {
        followAdbStates();   // nothing waits for it any more
        choose(serial);
        return;
    }
    if (isListed && listed.state.startsWith(QLatin1String("no permissions"))) {
        // The adb client sees the phone but may not open it: the driver step tells the user how
        // to grant access and connects it again once udev reports it granted.
        const bool told = waitForUdev();
        startDriverStep(key, told);
        return;
    }
    if (isListed) {
        // Offline or unauthorized: the screens show what to do, and the phone is
        // connected as soon as the adb client lists it as ready.
        m_pendingConnect = key;
        m_hinted.insert(key, listed.state);
        sendStateHint(listed.state);
        followAdbStates();
        return;
    }

    // The adb client does not list the phone: examine the device itself, once udev has settled.
    const bool told = waitForUdev();
    if (!node) {
        clearSelection();
        sendList(CommandCode::USB_DISCONECTED, false);
        return;
    }
    node->loadFromSystem();
    if (node->hasWorkingDriver()) {
        if (!node->hasUsbDebugging()) {
            UiNotifier::instance()->notify(false, CommandCode::CHECK_USB_MODEL_OPEN, {});
            return;
        }
        QString ready;
        choose(adbSerialFor(key, &ready) ? ready : serial);
        return;
    }
    startDriverStep(key, told);
}

void DeviceManager::slotSysDriverEvent()
{
    UiNotifier::instance()->notify(false, CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START, {QString()});
}

// --- the WLAN road -------------------------------------------------------------------------------

void DeviceManager::listenForPhones(quint16 port, const QHostAddress &address)
{
    delete m_wifiListener;
    m_wifiListener = new ListenWifiManager(port, address);
    connect(m_wifiListener, &ListenWifiManager::signalListenSomeIp, this, &DeviceManager::slotWifi);
}

void DeviceManager::slotWifi(bool error, int code, const QStringList &data)
{
    Q_UNUSED(code);
    if (error || data.isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(data.at(0).toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject announcement = document.object();
    const QString verification = announcement.value(QStringLiteral("VerificationCode")).toString();
    const QString ip = announcement.value(QStringLiteral("ip")).toString();
    if (verification != QLatin1String("-1") || ip.isEmpty())
        return;
    // Only the phone itself may say that it leaves: anyone on the network can send a datagram.
    if (data.value(1) != ip)
        return;
    const CurrentDevice current = currentDeviceInfo();
    if (!current.selected || current.info.device != ip)
        return;
    clearSelection();
    setAgentHost(QStringLiteral("127.0.0.1"));
    UiNotifier::instance()->notify(false, CommandCode::USB_DISCONECTED, {});
    emit signalCurrentDeviceChanged(STUUSBINFO());
}

quint16 DeviceManager::announcementPort() const
{
    return m_wifiListener->localPort();
}

bool DeviceManager::isPairing() const
{
    return m_pairing != nullptr;
}

void DeviceManager::pairWlan(const QString &code)
{
    // A new code replaces the attempt still waiting.
    if (m_pairing) {
        m_pairing->disconnect(this);
        m_pairing->abort();
        m_pairing->deleteLater();
        m_pairing = nullptr;
    }
    WifiKeyToIp key;
    m_pairingAddress = key.codeToIp(key.normalizeCode(code));
    if (m_pairingAddress.isEmpty()) {
        qCInfo(lcWlanPairing) << "this PC has no network address to pair over";
        emit signalShowMention(CommandCode::MENTIONS_WLAN_INVALID_CODE, {QString()});
        return;
    }
    // The test runs on the event loop, so the window stays responsive while the address is tried.
    m_pairing = new QTcpSocket(this);
    connect(m_pairing, &QTcpSocket::connected, this, [this] { pairingEnded(true); });
    connect(m_pairing, &QAbstractSocket::errorOccurred, this, [this] { pairingEnded(false); });
    m_pairingLimit.start();
    m_pairing->connectToHost(m_pairingAddress, quint16(agentPort.load()), QIODevice::ReadWrite);
}

void DeviceManager::pairingEnded(bool connected)
{
    if (!m_pairing)
        return;
    m_pairingLimit.stop();
    // The test connection is closed; the agent's connections are opened by the request layer.
    m_pairing->disconnect(this);
    m_pairing->abort();
    m_pairing->deleteLater();
    m_pairing = nullptr;
    if (!connected) {
        qCInfo(lcWlanPairing) << "no agent answers at" << m_pairingAddress << "port" << agentPort.load();
        emit signalShowMention(CommandCode::MENTIONS_WLAN_INVALID_CODE, {QString()});
        return;
    }
    qCInfo(lcWlanPairing) << "paired with the phone at" << m_pairingAddress;
    const QString address = m_pairingAddress;
    CurrentDevice paired;
    paired.info.device = address;
    paired.selected = true;
    // The selected phone's change ends the previous session (and its link check) first.
    emit signalCurrentDeviceChanged(STUUSBINFO());
    setAgentHost(address);
    setCurrentDevice(paired);
    emit signalWlanPhoneReady();
    CPing::instance()->startFor(address.toLatin1());
}
