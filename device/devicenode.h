// One USB device as the device manager sees it: ids, a few properties, its status and, for a
// composite phone, its interfaces as child devices.
#pragma once

#include "core/sessionrecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>

struct UsbDeviceFacts;
struct UsbInterfaceFacts;

class DeviceNode : public QObject
{
    Q_OBJECT
public:
    explicit DeviceNode(QObject *parent = nullptr);
    DeviceNode(const ST_USB &usb, QObject *parent);
    ~DeviceNode() override;

    // Property numbers kept by setProperty.
    enum Property : qint64 {
        DeviceDescProperty = 0,
        HardwareIdProperty = 1,
        CompatibleIdsProperty = 2,
        ClassProperty = 7,
        ClassGuidProperty = 8,
        ManufacturerProperty = 11,
    };
    // Bit of the node status: the device has a problem (here: this user may not open it).
    static constexpr qint64 hasProblemFlag = 0x400;

    virtual ST_USB usbInfo() const;
    virtual QString deviceDesc() const;
    virtual QString className() const;
    virtual QString compatibleIds() const;
    virtual int nodeKind() const;
    virtual QString hardwareId() const;
    // The stored device id, or USB\VID_<vid>&PID_<pid>\<instance id> when none is stored and all
    // three are known; empty otherwise.
    virtual QString deviceId() const;
    virtual QString manufacturer() const;
    virtual QString nodeStatus() const;
    virtual QString model() const;
    virtual void setUsbInfo(const ST_USB &usb);
    virtual void setDeviceDesc(const QString &text);
    virtual void setClassName(const QString &text);
    virtual void setNodeKind(int kind);
    virtual void setHardwareId(const QString &text);
    virtual void setDeviceId(const QString &text);
    virtual void setManufacturer(const QString &text);
    virtual void setNodeStatus(const QString &text);
    // Takes ownership: the child is deleted with this node.
    virtual void addChild(DeviceNode *child);
    // [description ":" manufacturer, each child's description ":" manufacturer ";" joined]
    virtual QStringList descriptions() const;
    virtual void setModel(const QString &model);

    const QMap<QString, qint64> &propertyTable() const { return m_properties; }
    const QList<DeviceNode *> &children() const { return m_children; }

    // Finds the device among the present USB devices by its device id and reads its status,
    // properties and interfaces. A device that is not present keeps its earlier values.
    void loadFromSystem();
    bool hasWorkingDriver() const;
    bool hasUsbDebugging() const;

    // The state the adb client lists the device in ("device", "offline", "unauthorized",
    // "no permissions (...)"); empty when the adb client does not list it.
    QString adbState() const { return m_adbState; }
    void setAdbState(const QString &state) { m_adbState = state; }
    // Listed by the adb client, but not (yet) in the state "device".
    bool isListedNotReady() const { return !m_adbState.isEmpty() && m_adbState != QLatin1String("device"); }

    using QObject::setProperty;
    // Keeps the description, hardware id, compatible ids, class, class GUID (only while the ids
    // have none) and manufacturer; drops every other property.
    void setProperty(qint64 number, const QVariant &value);

    void readStatus(const UsbDeviceFacts &device);
    void readProperties(const UsbDeviceFacts &device);
    void readPropertiesOf(const UsbDeviceFacts &device, const UsbInterfaceFacts &iface, DeviceNode *node);
    void readChildren(const UsbDeviceFacts &device);

private:
    void fillPropertyTable();

    QMap<QString, qint64> m_properties;
    QList<DeviceNode *> m_children;
    ST_USB m_usb;
    QString m_model;
    QString m_deviceDesc;
    QString m_className;
    QString m_compatibleIds;
    QString m_hardwareId;
    QString m_deviceId;
    QString m_manufacturer;
    QString m_nodeStatus;
    QString m_adbState;
    int m_kind = 1;
};

// The node a recognition pass makes for a top-level USB device.
class InterfaceNode : public DeviceNode
{
    Q_OBJECT
public:
    InterfaceNode();
    explicit InterfaceNode(const ST_USB &usb);
};
