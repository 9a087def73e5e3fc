/*
 * Answers yes-or-no questions about a USB device from text: the adb client's listing, a backend
 * reply, or fact strings handed in by the caller. AdbDesc also has side effects, since it fills
 * the device manager's map and the device cache with the phones listed. PidVid waits for the
 * shared lookup and judges its reply. The driver and debug checks look at nothing but their
 * arguments, and each expects a certain number of facts and answers false when the list is too
 * short.
 */
#include "device/recognition.h"

#include "core/toolprocess.h"
#include "device/adbdevicelist.h"
#include "device/devicemanager.h"
#include "device/devicenode.h"
#include "device/phonetypelookup.h"
#include "device/xmloperation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString androidFlag = QStringLiteral("AndroidXml");
const QString unknownFlag = QStringLiteral("UnknowCommitXml");

// Truth the way the backend's script clients read it.
bool truthOf(const QJsonValue &value)
{
    // Differs from an emptiness test: an empty array or object is true, and so is the string "0".
    // A missing field arrives as Undefined and is false.
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: return value.toDouble() != 0.0 && !qIsNaN(value.toDouble());
    case QJsonValue::String: return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object: return true;
    default: return false;
    }
}

} // namespace

AbstractAndroidPhone::~AbstractAndroidPhone() = default;

bool AdbDesc::isAndroidPhone(DeviceNode *node)
{
    Q_UNUSED(node);
    const ToolRun run = runTool(adbClientPath(), {QStringLiteral("devices")});
    if (!run.started)
        return false;
    return enterListedPhone(run.output);
}

bool AdbDesc::enterListedPhone(const QByteArray &output)
{
    // An empty listing answers false at once, whatever the map still holds from earlier; otherwise
    // the answer at the end is about the whole map.
    const AdbDeviceList list = parseAdbDeviceList(output);
    if (list.devices.isEmpty())
        return false;
    DeviceManager *manager = DeviceManager::instance();
    // A phone that is offline, unauthorized or not accessible is listed as well: the screens show
    // it with its state and the device manager follows it until it is ready or gone.
    for (const AdbDeviceEntry &phone : list.devices) {
        const QString serial = phone.serial;
        ST_USB usb;
        usb.instanceId = serial;
        auto *node = new InterfaceNode(usb);
        node->setDeviceId(serial);
        node->setAdbState(phone.state);

        XmlOperation cache;
        // A phone cached earlier under the unknown flag is moved to the Android flag. Pid and vid
        // stay empty because this path identifies a phone by its serial alone.
        if (cache.hasDevice(QString(), QString(), serial, unknownFlag)) {
            cache.removeDevice(QString(), QString(), serial, unknownFlag);
            cache.addDevice(QString(), QString(), serial, QString(), androidFlag);
        }
        // Covers a phone new to the cache; after the move above it normally finds the entry and
        // adds nothing. The new entry has no model, so the node's model stays empty until the
        // cache learns one.
        if (!cache.hasDevice(QString(), QString(), serial, androidFlag))
            cache.addDevice(QString(), QString(), serial, QString(), androidFlag);
        node->setModel(cache.deviceModel(QString(), QString(), serial, androidFlag));
        manager->insertDevice(serial, node);
    }
    return !manager->isEmpty();
}

bool PidVid::isAndroidPhone(DeviceNode *node)
{
    if (!node)
        return false;
    const ST_USB usb = node->usbInfo();
    // The order pid, vid, instance id is what phoneTypeLookupBody() splits on; swapping them would
    // send the ids under the wrong names.
    const QString key = usb.pid + QLatin1Char('#') + usb.vid + QLatin1Char('#') + usb.instanceId;
    // Held by shared ownership: the lookup may be replaced while its event loop runs.
    const std::shared_ptr<PhoneTypeLookup> lookup = phoneTypeLookup();
    return isAndroidReply(lookup->post({key}));
}

bool PidVid::isAndroidReply(const QString &reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    if (!truthOf(root.value(QStringLiteral("result"))))
        return false;
    const QJsonValue data = root.value(QStringLiteral("data"));
    // Stays null when "data" is missing, empty or of another type, and the final isObject() test
    // then answers false. For an object such as {"0":{"isandroid":true}} the first member's value
    // is taken.
    QJsonValue first;
    if (data.isArray() && !data.toArray().isEmpty())
        first = data.toArray().first();
    else if (data.isObject() && !data.toObject().isEmpty())
        first = data.toObject().begin().value();
    return first.isObject() && truthOf(first.toObject().value(QStringLiteral("isandroid")));
}

bool DriverByNodeStatus::check(const QStringList &facts)
{
    if (facts.size() < 2)
        return false;
    bool ok = false;
    qint64 status = facts.at(0).toLongLong(&ok);
    // A status that is not a decimal number counts as 0, so no problem bit is set and the driver
    // passes. "1024" is 0x400 and fails.
    if (!ok)
        status = 0;
    return (status & DeviceNode::hasProblemFlag) == 0;
}

bool DriverByClass::check(const QStringList &facts)
{
    if (facts.size() != 1)
        return false;
    return !QString(facts.at(0)).remove(QLatin1Char(' ')).isEmpty();
}

bool DebugByDesc::check(const QStringList &facts)
{
    if (facts.size() < 2)
        return false;
    // Case and spaces are dropped first, so "Android ADB Interface" matches. Failing that, an id
    // such as "USB\Class_FF&SubClass_42&Prot_01" in the second fact does.
    if (facts.at(0).toUpper().remove(QLatin1Char(' ')).contains(QLatin1String("ADBINTERFACE")))
        return true;
    return facts.at(1).toLower().remove(QLatin1Char(' ')).contains(QLatin1String("class_ff&subclass_42"));
}
