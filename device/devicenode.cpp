/*
 * Keeps what is known of one USB device and judges from it whether the device has a working driver
 * and USB debugging. A load finds the device by its id among those present, stores its status,
 * passes its properties through setProperty and builds one child node per interface. Both
 * judgements use only these stored values, the children's texts included, so they show the state
 * at the last load or setter call, not the bus as it is now.
 */
#include "device/devicenode.h"

#include "device/recognition.h"
#include "device/usbids.h"
#include "platform/usbdevices.h"

namespace {

// The position in the list is the property's number, so the order must agree with the Property
// enum: SPDRP_CLASS stands at index 7, SPDRP_MFG at 11. The unused names hold their places for
// that reason.
const char *const propertyNames[] = {
    "SPDRP_DEVICEDESC", "SPDRP_HARDWAREID", "SPDRP_COMPATIBLEIDS", "SPDRP_UNUSED0", "SPDRP_SERVICE",
    "SPDRP_UNUSED1", "SPDRP_UNUSED2", "SPDRP_CLASS", "SPDRP_CLASSGUID", "SPDRP_DRIVER", "SPDRP_CONFIGFLAGS",
    "SPDRP_MFG", "SPDRP_FRIENDLYNAME", "SPDRP_LOCATION_INFORMATION", "SPDRP_PHYSICAL_DEVICE_OBJECT_NAME",
    "SPDRP_CAPABILITIES", "SPDRP_UI_NUMBER", "SPDRP_UPPERFILTERS", "SPDRP_LOWERFILTERS", "SPDRP_BUSTYPEGUID",
    "SPDRP_LEGACYBUSTYPE", "SPDRP_BUSNUMBER", "SPDRP_ENUMERATOR_NAME", "SPDRP_SECURITY", "SPDRP_SECURITY_SDS",
    "SPDRP_DEVTYPE", "SPDRP_EXCLUSIVE", "SPDRP_CHARACTERISTICS", "SPDRP_ADDRESS",
    "SPDRP_UI_NUMBER_DESC_FORMAT", "SPDRP_DEVICE_POWER_DATA", "SPDRP_REMOVAL_POLICY",
    "SPDRP_REMOVAL_POLICY_HW_DEFAULT", "SPDRP_REMOVAL_POLICY_OVERRIDE", "SPDRP_INSTALL_STATE",
    "SPDRP_LOCATION_PATHS", "SPDRP_BASE_CONTAINERID", "SPDRP_MAXIMUM_PROPERTY"};

// The setup class GUID of USB devices, reported with the class.
const char usbClassGuid[] = "{36FC9E60-C465-11CF-8056-444553540000}";

} // namespace

DeviceNode::DeviceNode(QObject *parent) : QObject(parent)
{
    fillPropertyTable();
}

DeviceNode::DeviceNode(const ST_USB &usb, QObject *parent) : QObject(parent), m_usb(usb)
{
    fillPropertyTable();
}

// The children need no deletion here: addChild made this node their QObject parent, which deletes
// them.
DeviceNode::~DeviceNode() = default;

void DeviceNode::fillPropertyTable()
{
    qint64 number = 0;
    for (const char *name : propertyNames)
        m_properties.insert(QLatin1String(name), number++);
}

ST_USB DeviceNode::usbInfo() const { return m_usb; }
QString DeviceNode::deviceDesc() const { return m_deviceDesc; }
QString DeviceNode::className() const { return m_className; }
QString DeviceNode::compatibleIds() const { return m_compatibleIds; }
int DeviceNode::nodeKind() const { return m_kind; }
QString DeviceNode::hardwareId() const { return m_hardwareId; }

QString DeviceNode::deviceId() const
{
    if (!m_deviceId.isEmpty())
        return m_deviceId;
    // An id built from partial data could match the wrong device, so one missing part gives an
    // empty result. With vid 18D1, pid 4EE7 and instance id 0123 the result is
    // USB\VID_18D1&PID_4EE7\0123.
    if (m_usb.vid.isEmpty() || m_usb.pid.isEmpty() || m_usb.instanceId.isEmpty())
        return QString();
    return QStringLiteral("USB\\VID_") + m_usb.vid + QStringLiteral("&PID_") + m_usb.pid + QLatin1Char('\\')
           + m_usb.instanceId;
}

QString DeviceNode::manufacturer() const { return m_manufacturer; }
QString DeviceNode::nodeStatus() const { return m_nodeStatus; }
QString DeviceNode::model() const { return m_model; }
void DeviceNode::setUsbInfo(const ST_USB &usb) { m_usb = usb; }
void DeviceNode::setDeviceDesc(const QString &text) { m_deviceDesc = text; }
void DeviceNode::setClassName(const QString &text) { m_className = text; }
void DeviceNode::setNodeKind(int kind) { m_kind = kind; }
void DeviceNode::setHardwareId(const QString &text) { m_hardwareId = text; }
void DeviceNode::setDeviceId(const QString &text) { m_deviceId = text; }
void DeviceNode::setManufacturer(const QString &text) { m_manufacturer = text; }
void DeviceNode::setNodeStatus(const QString &text) { m_nodeStatus = text; }
void DeviceNode::setModel(const QString &model) { m_model = model; }

void DeviceNode::addChild(DeviceNode *child)
{
    child->setParent(this);
    m_children.append(child);
}

QStringList DeviceNode::descriptions() const
{
    // Without children the second entry is an empty string, so the list has two entries either
    // way. Two interfaces "ADB" and "MTP" of maker "X" give "ADB:X;MTP:X;".
    QString childTexts;
    for (const DeviceNode *child : m_children)
        childTexts += child->deviceDesc() + QLatin1Char(':') + child->manufacturer() + QLatin1Char(';');
    return {m_deviceDesc + QLatin1Char(':') + m_manufacturer, childTexts};
}

void DeviceNode::setProperty(qint64 number, const QVariant &value)
{
    // An empty value passed in directly does erase the stored text; the read methods filter empty
    // ones out beforehand.
    const QString text = value.toString();
    switch (number) {
    case DeviceDescProperty: m_deviceDesc = text; break;
    case HardwareIdProperty: m_hardwareId = text; break;
    case CompatibleIdsProperty: m_compatibleIds = text; break;
    case ClassProperty: m_className = text; break;
    case ClassGuidProperty:
        // A class that came with the ids wins, and a second load does not replace the one set
        // first.
        if (m_usb.interfaceClass.isEmpty())
            m_usb.interfaceClass = text;
        break;
    case ManufacturerProperty: m_manufacturer = text; break;
    default: break;
    }
}

void DeviceNode::loadFromSystem()
{
    const QString wanted = deviceId().toUpper();
    const QList<UsbDeviceFacts> devices = usbDeviceSource()->presentDevices();
    for (const UsbDeviceFacts &device : devices) {
        // The wanted id may be the bare instance id or the full device id, so both forms are
        // compared, in upper case. The first device that matches either is read and ends the
        // search.
        if (usbFromInstanceId(device.instanceId()).instanceId.toUpper() != wanted
            && device.instanceId().toUpper() != wanted)
            continue;
        readStatus(device);
        readProperties(device);
        readChildren(device);
        return;
    }
}

void DeviceNode::readStatus(const UsbDeviceFacts &device)
{
    m_nodeStatus = device.nodeStatus();
}

void DeviceNode::readProperties(const UsbDeviceFacts &device)
{
    // A property the device does not have is not read, like a failed registry read.
    const auto set = [this](qint64 number, const QString &text) {
        // A value from an earlier load therefore stays when the device no longer reports one,
        // unlike the children, which are rebuilt.
        if (!text.isEmpty())
            setProperty(number, text);
    };
    set(DeviceDescProperty, device.product);
    set(HardwareIdProperty, device.hardwareId());
    set(CompatibleIdsProperty, device.compatibleIds());
    set(ClassProperty, device.className());
    if (!device.className().isEmpty())
        set(ClassGuidProperty, QLatin1String(usbClassGuid));
    set(ManufacturerProperty, device.manufacturer);
}

void DeviceNode::readPropertiesOf(const UsbDeviceFacts &device, const UsbInterfaceFacts &iface, DeviceNode *node)
{
    const auto set = [node](qint64 number, const QString &text) {
        if (!text.isEmpty())
            node->setProperty(number, text);
    };
    set(DeviceDescProperty, device.interfaceDescription(iface));
    set(HardwareIdProperty, device.interfaceDeviceId(iface).section(QLatin1Char('\\'), 0, 1));
    set(CompatibleIdsProperty, UsbDeviceFacts::interfaceCompatibleIds(iface));
    set(ClassProperty, device.className());
    set(ManufacturerProperty, device.manufacturer);
}

void DeviceNode::readChildren(const UsbDeviceFacts &device)
{
    // Read again after every load: the interfaces of a phone change with its USB mode.
    qDeleteAll(m_children);
    // The list would otherwise keep dangling pointers. Pointers a caller took from children() are
    // invalid after a load too.
    m_children.clear();
    for (const UsbInterfaceFacts &iface : device.interfaces) {
        auto *child = new DeviceNode;
        child->setDeviceId(device.interfaceDeviceId(iface));
        child->setNodeKind(2);
        readPropertiesOf(device, iface, child);
        addChild(child);
    }
}

bool DeviceNode::hasWorkingDriver() const
{
    // Empty parts are kept so that each field of the status stays at its position. The class is
    // consulted only when the status does not settle it.
    if (DriverByNodeStatus().check(m_nodeStatus.split(QLatin1Char(':'), Qt::KeepEmptyParts)))
        return true;
    return DriverByClass().check(QStringList{m_className});
}

bool DeviceNode::hasUsbDebugging() const
{
    const QStringList texts = descriptions();
    // descriptions() is virtual, so an override could return fewer than the two entries read
    // below.
    if (texts.size() < 2)
        return false;
    QString compatible = m_compatibleIds;
    for (const DeviceNode *child : m_children)
        compatible += QLatin1Char(':') + child->compatibleIds();
    return DebugByDesc().check(QStringList{texts.at(0) + texts.at(1), compatible});
}

// Made without a parent, so Qt does not delete it: whoever creates it must delete it or hand it to
// an owner.
InterfaceNode::InterfaceNode() : DeviceNode(nullptr)
{
    setNodeKind(1);
}

InterfaceNode::InterfaceNode(const ST_USB &usb) : DeviceNode(usb, nullptr)
{
    setNodeKind(1);
}
