// USB devices from libudev.
#include "platform/udevusbsource.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <libudev.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcUdev, "marlo.udev")

namespace {

// Hubs (and the root hubs of the controllers) are never phones; leaving them out spares every
// recognition pass a backend lookup per hub.
constexpr int hubDeviceClass = 0x09;

// Milliseconds between udev's "add" event and reportArrival(), which reads the facts.
constexpr int arrivalSettleMs = 1500;

// libudev returns null for an attribute the device lacks; the caller gets an empty string then, so
// a missing serial and a blank one look alike.
QString attr(udev_device *device, const char *name)
{
    const char *value = udev_device_get_sysattr_value(device, name);
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

// Reads sysfs hexadecimal text, so "ff" gives 255. Missing or malformed text gives 0, which
// callers cannot tell from a real 0.
int hexAttr(udev_device *device, const char *name)
{
    bool ok = false;
    const int value = attr(device, name).toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

// When udev_new() fails, m_udev stays null for the object's life: presentDevices() then returns an
// empty list and startMonitoring() returns false.
UdevUsbSource::UdevUsbSource(QObject *parent) : UsbDeviceSource(parent), m_udev(udev_new())
{
    // Registration lets the facts travel as signal arguments through queued connections.
    qRegisterMetaType<UsbDeviceFacts>();
    if (!m_udev)
        qCWarning(lcUdev) << "udev is not available; USB devices will not be seen";
}

UdevUsbSource::~UdevUsbSource()
{
    // The order matters: the notifier watches the monitor's descriptor, so it goes before the
    // monitor closes it, and the context is released last.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

// Copies everything into Qt types, so the result stays valid after the caller releases the device.
// The caller keeps its reference; if the interfaces cannot be enumerated, the device's own facts
// are still returned.
UsbDeviceFacts UdevUsbSource::factsOf(udev_device *device) const
{
    UsbDeviceFacts facts;
    facts.sysPath = QString::fromUtf8(udev_device_get_syspath(device));
    facts.vendorId = attr(device, "idVendor");
    facts.productId = attr(device, "idProduct");
    facts.revision = attr(device, "bcdDevice");
    facts.serial = attr(device, "serial");
    facts.product = attr(device, "product");
    facts.manufacturer = attr(device, "manufacturer");
    facts.port = QString::fromUtf8(udev_device_get_sysname(device));
    facts.deviceClass = hexAttr(device, "bDeviceClass");
    facts.deviceSubClass = hexAttr(device, "bDeviceSubClass");
    facts.deviceProtocol = hexAttr(device, "bDeviceProtocol");
    const char *node = udev_device_get_devnode(device);
    // Both reading and writing must be allowed. A device without a node counts as inaccessible,
    // overriding the field's default of true.
    facts.accessible = node && ::access(node, R_OK | W_OK) == 0;

    udev_enumerate *children = udev_enumerate_new(m_udev);
    if (!children)
        return facts;
    // The parent match covers the whole subtree including the device itself; the DEVTYPE match
    // below is what keeps only interfaces.
    udev_enumerate_add_match_parent(children, device);
    udev_enumerate_add_match_subsystem(children, "usb");
    udev_enumerate_add_match_property(children, "DEVTYPE", "usb_interface");
    udev_enumerate_scan_devices(children);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(children))
    {
        // Each child opened here holds a reference of its own, released at the end of the loop
        // body. Null means it vanished since the scan, and it is skipped.
        udev_device *child = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (!child)
            continue;
        UsbInterfaceFacts iface;
        iface.number = hexAttr(child, "bInterfaceNumber");
        iface.interfaceClass = hexAttr(child, "bInterfaceClass");
        iface.subClass = hexAttr(child, "bInterfaceSubClass");
        iface.protocol = hexAttr(child, "bInterfaceProtocol");
        iface.name = attr(child, "interface");
        facts.interfaces.append(iface);
        udev_device_unref(child);
    }
    udev_enumerate_unref(children);
    return facts;
}

// Besides returning the list, this records each device in m_known, which onMonitorReadable() needs
// to describe a device after it is gone.
QList<UsbDeviceFacts> UdevUsbSource::presentDevices()
{
    QList<UsbDeviceFacts> devices;
    if (!m_udev)
        return devices;
    udev_enumerate *all = udev_enumerate_new(m_udev);
    if (!all)
        return devices;
    udev_enumerate_add_match_subsystem(all, "usb");
    udev_enumerate_add_match_property(all, "DEVTYPE", "usb_device");
    udev_enumerate_scan_devices(all);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(all))
    {
        udev_device *device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        const UsbDeviceFacts facts = factsOf(device);
        udev_device_unref(device);
        // The class is known only after factsOf() has read the device. Releasing the device first
        // is fine because the facts are copies.
        if (facts.deviceClass == hubDeviceClass)
            continue;
        m_known.insert(facts.sysPath, facts);
        devices.append(facts);
    }
    udev_enumerate_unref(all);
    return devices;
}

// A non-null m_monitor means that monitoring already runs, so a second call succeeds without
// making a second monitor or notifier.
bool UdevUsbSource::startMonitoring()
{
    if (m_monitor)
        return true;
    if (!m_udev)
        return false;
    // The "udev" source delivers events after udev has processed its rules, unlike the "kernel"
    // source, which delivers them before.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor) {
        qCWarning(lcUdev) << "cannot listen to udev events";
        return false;
    }
    // The filter is added before receiving is enabled, so other subsystems and the interfaces' own
    // events do not wake this program.
    udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device");
    if (udev_monitor_enable_receiving(m_monitor) < 0) {
        qCWarning(lcUdev) << "cannot receive udev events";
        // Back to null, so that a later call tries again instead of taking the failed monitor for
        // a running one.
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        return false;
    }
    // Enumerating after receiving is enabled leaves no gap: a device plugged in meanwhile is
    // either listed here or has an event waiting on the socket.
    presentDevices(); // learn the facts of devices that may later go away
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevUsbSource::onMonitorReadable);
    return true;
}

// Opens the device anew from its path, so the facts are those after the settling delay and not
// those at the time of the event.
void UdevUsbSource::reportArrival(const QString &sysPath)
{
    udev_device *device = udev_device_new_from_syspath(m_udev, sysPath.toUtf8().constData());
    if (!device)
        return; // gone again before it settled
    const UsbDeviceFacts facts = factsOf(device);
    udev_device_unref(device);
    if (facts.deviceClass == hubDeviceClass)
        return;
    m_known.insert(sysPath, facts);
    emit deviceArrived(facts);
}

void UdevUsbSource::onMonitorReadable()
{
    // Takes one event per activation; while more are waiting the descriptor stays readable and the
    // notifier fires again.
    udev_device *device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    // Action and path are copied now because libudev's strings belong to the device, which each
    // branch below releases.
    const QByteArray action = udev_device_get_action(device);
    const QString sysPath = QString::fromUtf8(udev_device_get_syspath(device));
    if (action == "add") {
        udev_device_unref(device);
        // Reported once the device has settled: its interfaces are bound, udev's rules have set
        // its access rights and the adb server has had time to see it.
        QTimer::singleShot(arrivalSettleMs, this, [this, sysPath] { reportArrival(sysPath); });
        return;
    }
    if (action == "remove") {
        // take() also forgets the device, and yields default facts for an unknown path; the empty
        // sysPath is the sign of that.
        UsbDeviceFacts facts = m_known.take(sysPath);
        if (facts.sysPath.isEmpty()) {
            // Never seen: udev still carries the ids in the event's properties.
            facts.sysPath = sysPath;
            facts.port = QString::fromUtf8(udev_device_get_sysname(device));
            const QStringList product =
                QString::fromUtf8(udev_device_get_property_value(device, "PRODUCT")).split(QLatin1Char('/'));
            // PRODUCT holds vendor, product and revision in hexadecimal without leading zeros:
            // "5c6/9091/404" gives "05c6" and "9091", the four-digit form sysfs uses. A missing
            // property splits into one empty part, and the ids stay empty.
            if (product.size() >= 2) {
                facts.vendorId = product.at(0).rightJustified(4, QLatin1Char('0'));
                facts.productId = product.at(1).rightJustified(4, QLatin1Char('0'));
            }
            facts.serial = QString::fromUtf8(udev_device_get_property_value(device, "ID_SERIAL_SHORT"));
        }
        udev_device_unref(device);
        emit deviceRemoved(facts);
        return;
    }
    if (action == "change" || action == "bind") {
        // Access rights are often granted after the arrival (udev rules): keep the facts current.
        const UsbDeviceFacts facts = factsOf(device);
        m_known.insert(sysPath, facts);
        udev_device_unref(device);
        // Sent at once, while an arrival waits for its delay, so a receiver may get deviceChanged
        // before deviceArrived for the same device.
        emit deviceChanged(facts);
        return;
    }
    // Other actions are ignored, but the received device must still be released.
    udev_device_unref(device);
}
