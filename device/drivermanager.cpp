#include "device/drivermanager.h"

#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "device/devicemanager.h"
#include "device/devicenode.h"
#include "platform/udevqueue.h"
#include "platform/usbdevices.h"

#include <QEventLoop>
#include <QTimer>

namespace {

int waitLimitMs = 10000;
int waitPollMs = 100;

const QString noPermissionsState = QStringLiteral("no permissions");

// The present USB device of a device-map key (its instance part), if any.
bool presentFacts(const QString &key, UsbDeviceFacts *facts)
{
    for (const UsbDeviceFacts &device : usbDeviceSource()->presentDevices()) {
        if (device.instancePart().compare(key, Qt::CaseInsensitive) == 0) {
            *facts = device;
            return true;
        }
    }
    return false;
}

} // namespace

// --- DriverStatus -------------------------------------------------------------------------------

DriverStatus::DriverStatus(QObject *parent) : QObject(parent)
{
    connect(this, &DriverStatus::signalDriverInstalling, DeviceManager::instance(),
            &DeviceManager::slotSysDriverEvent);
}

void DriverStatus::setWaitLimits(int limitMs, int pollMs)
{
    waitLimitMs = limitMs;
    waitPollMs = pollMs;
}

bool DriverStatus::waitNoPendingInstalls()
{
    m_running = true;
    m_reported = false;
    if (!udevQueueBusy()) {
        m_running = false;
        return true;
    }
    m_reported = true;
    emit signalDriverInstalling();

    // Events are handled meanwhile: a device that arrives or leaves ends the wait, since the
    // phone it was for may be gone.
    QEventLoop loop;
    m_loop = &loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&loop] {
        if (!udevQueueBusy())
            loop.quit();
    });
    QTimer::singleShot(waitLimitMs, &loop, &QEventLoop::quit);
    UsbDeviceSource *source = usbDeviceSource();
    const auto arrived = connect(source, &UsbDeviceSource::deviceArrived, &loop, &QEventLoop::quit);
    const auto removed = connect(source, &UsbDeviceSource::deviceRemoved, &loop, &QEventLoop::quit);
    poll.start(waitPollMs);
    if (m_running)
        loop.exec();
    disconnect(arrived);
    disconnect(removed);
    m_loop = nullptr;
    m_running = false;
    return !udevQueueBusy();
}

void DriverStatus::stop()
{
    m_running = false;
    if (m_loop)
        m_loop->quit();
}

// --- DriverManager ------------------------------------------------------------------------------

DriverManager::DriverManager(QObject *parent) : QObject(parent)
{
    UsbDeviceSource *source = usbDeviceSource();
    connect(source, &UsbDeviceSource::deviceChanged, this, &DriverManager::onUsbEvent);
    connect(source, &UsbDeviceSource::deviceArrived, this, &DriverManager::onUsbEvent);
}

QString DriverManager::reconnectionKey(const QString &vid, const QString &pid, const QString &serial)
{
    return QStringLiteral("USB#VID_") + vid.toUpper() + QStringLiteral("&PID_") + pid.toUpper() + QLatin1Char('#')
           + serial.toUpper();
}

QString DriverManager::udevRuleFor(const QString &vendorId)
{
    return QStringLiteral("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"%1\", TAG+=\"uaccess\"").arg(vendorId.toLower());
}

void DriverManager::downloadDriver(const QString &url, const QString &exec)
{
    Q_UNUSED(url)
    Q_UNUSED(exec)
    if (!hasCurrentDevice())
        return;
    const QString key = DeviceManager::instance()->findKey(currentDeviceInfo().info.device);
    if (!key.isEmpty())
        checkAccess(key);
}

void DriverManager::slotDriverStep(const QString &key)
{
    if (key.isEmpty()) {
        m_followed.clear();
        return;
    }
    checkAccess(key);
}

void DriverManager::slotDeviceChange()
{
    m_followed.clear();
    m_reconnected.clear();
}

void DriverManager::checkAccess(const QString &key)
{
    UsbDeviceFacts facts;
    const bool present = presentFacts(key, &facts);
    const DeviceNode *node = DeviceManager::instance()->device(key);
    const bool adbRefused = node && node->adbState().startsWith(noPermissionsState);
    const QString vendor = (present ? facts.vendorId : currentDeviceInfo().info.vid).toLower();

    if (present && facts.accessible && !adbRefused) {
        // Access is there, yet the adb client did not take the phone: connected again once, as
        // after an installation; a second time would only go round in a circle.
        if (!m_reconnected.contains(key)) {
            reconnect(key, facts);
            return;
        }
        m_followed.clear();
        UiNotifier::instance()->notify(false, CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR, {QString()});
        return;
    }
    // The user is told how to grant access; the phone is connected once udev reports it granted.
    m_followed = key;
    UiNotifier::instance()->notify(false, CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR,
                                   {QStringLiteral("noPermissions"), vendor});
}

void DriverManager::reconnect(const QString &key, const UsbDeviceFacts &facts)
{
    m_followed.clear();
    m_reconnected.insert(key);
    UiNotifier::instance()->notify(false, CommandCode::INSTALL_ANDRIOD_DRIVER_FINISHED, {QString()});
    const CurrentDevice current = currentDeviceInfo();
    if (!current.selected)
        return;
    // The ids as the selection holds them, or as the device itself reports them.
    const QString vid = current.info.vid.isEmpty() ? facts.vendorId : current.info.vid;
    const QString pid = current.info.pid.isEmpty() ? facts.productId : current.info.pid;
    emit signalRequestData(CommandCode::OPEN_USB_CONNECTTION, {reconnectionKey(vid, pid, current.info.device)});
}

void DriverManager::onUsbEvent(const UsbDeviceFacts &facts)
{
    if (m_followed.isEmpty() || facts.instancePart().compare(m_followed, Qt::CaseInsensitive) != 0
        || !facts.accessible)
        return;
    // A udev event, not this program, granted the access: always worth one more connection.
    const QString key = m_followed;
    m_reconnected.remove(key);
    reconnect(key, facts);
}
