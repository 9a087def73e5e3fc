// Recognition of Android phones: the USB names, the device tree's driver and debugging checks,
// the backend's answer and the adb-list check.
#include "device/adbdevicelist.h"
#include "device/devicemanager.h"
#include "device/devicenode.h"
#include "device/phonetypelookup.h"
#include "device/recognition.h"
#include "device/usbids.h"
#include "device/xmloperation.h"
#include "fakes/fakephonetypelookup.h"
#include "fakes/phonetestenv.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QtTest>

using testsupport::FakeUsbSource;

class RecognitionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void interfacePath_data();
    void interfacePath();
    void instanceId_data();
    void instanceId();
    void serialInstanceId_data();
    void serialInstanceId();
    void linuxDeviceNames_data();
    void linuxDeviceNames();

    void driverByNodeStatus_data();
    void driverByNodeStatus();
    void driverByClass_data();
    void driverByClass();
    void debugByDesc_data();
    void debugByDesc();
    void nodeDeviceId_data();
    void nodeDeviceId();
    void nodeFromSystem_data();
    void nodeFromSystem();

    void backendReply_data();
    void backendReply();
    void lookupBody();

    void adbList_data();
    void adbList();
    void adbListCache();

private:
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
};

// Runs once, before the first init(), which already needs the environment for the cache path.
void RecognitionTest::initTestCase()
{
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
}

// Runs before each test and each data row. The device manager is a single shared instance and the
// cache is a file, so entries from one row would otherwise be found by the next.
void RecognitionTest::init()
{
    DeviceManager::instance()->clearDevices();
    QFile::remove(m_env->cachePath());
}

void RecognitionTest::interfacePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("fields");   // pid, vid, instance id, class
    const QString guid = QStringLiteral("{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
    QTest::newRow("phone") << "\\\\?\\USB#VID_18D1&PID_4EE7#0123456789ABCDEF#" + guid
                           << QStringList{"4EE7", "18D1", "0123456789ABCDEF", guid};
    // The VID and PID marks are found in either case, but the values come back as written: 4ee7 is
    // not raised to 4EE7.
    QTest::newRow("case kept") << "\\\\?\\usb#vid_18d1&pid_4ee7#abc#" + guid.toLower()
                               << QStringList{"4ee7", "18d1", "abc", guid.toLower()};
    // Without the instance and class parts nothing is filled in, not even the ids that could be
    // read.
    QTest::newRow("two parts") << "\\\\?\\USB#VID_18D1&PID_4EE7" << QStringList{"", "", "", ""};
    // One missing id empties all four fields, the instance included. Instance ids behave
    // differently, see the "no ids" row further down.
    QTest::newRow("ids without &") << "\\\\?\\USB#VID_18D1#abc#" + guid << QStringList{"", "", "", ""};
}

void RecognitionTest::interfacePath()
{
    QFETCH(QString, path);
    QFETCH(QStringList, fields);
    const ST_USB usb = usbFromInterfacePath(path);
    // The extra brackets keep the macro from splitting the braced list at its commas.
    QCOMPARE((QStringList{usb.pid, usb.vid, usb.instanceId, usb.interfaceClass}), fields);
}

void RecognitionTest::instanceId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("phone") << "USB\\VID_18D1&PID_4EE7\\0123" << QStringList{"4EE7", "18D1", "0123"};
    // Only backslashes separate the parts, so the ampersands in the instance stay in it.
    QTest::newRow("made-up instance") << "USB\\VID_046D&PID_C52B\\6&0&1&2" << QStringList{"C52B", "046D", "6&0&1&2"};
    // The middle part holds no ids, but the instance after it is still taken.
    QTest::newRow("no ids") << "USB\\ROOT_HUB\\4&1" << QStringList{"", "", "4&1"};
    // Two parts instead of three, so the ids are dropped as well.
    QTest::newRow("too short") << "USB\\VID_18D1&PID_4EE7" << QStringList{"", "", ""};
}

void RecognitionTest::instanceId()
{
    QFETCH(QString, id);
    QFETCH(QStringList, fields);
    const ST_USB usb = usbFromInstanceId(id);
    QCOMPARE((QStringList{usb.pid, usb.vid, usb.instanceId}), fields);
    // An instance id carries no interface class, so the field has to stay empty.
    QVERIFY(usb.interfaceClass.isEmpty());
}

void RecognitionTest::serialInstanceId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("serial");
    QTest::newRow("serial") << "0123456789ABCDEF" << true;
    // An ampersand marks an instance that was made up for a device without a serial number. An
    // underscore does the same in the next row.
    QTest::newRow("made up") << "6&0&1&2" << false;
    QTest::newRow("underscore") << "MI_01" << false;
}

void RecognitionTest::serialInstanceId()
{
    QFETCH(QString, id);
    QFETCH(bool, serial);
    QCOMPARE(hasSerialInstanceId(id), serial);
}

// What the udev layer makes of a device must read back through the routines above.
void RecognitionTest::linuxDeviceNames_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<bool>("serialInstance");
    QTest::newRow("serial") << "0123456789ABCDEF" << "0123456789ABCDEF" << true;
    QTest::newRow("no serial") << "" << "6&0&1&2" << false;
    // "#" separates the parts of an interface path, so this serial would read back as AB with CD
    // in the place of the class. The made-up instance is used in its place.
    QTest::newRow("serial with #") << "AB#CD" << "6&0&1&2" << false;
    // A blank also rules the serial out, with the same made-up instance as the result.
    QTest::newRow("serial with blank") << "AB CD" << "6&0&1&2" << false;
}

void RecognitionTest::linuxDeviceNames()
{
    QFETCH(QString, serial);
    QFETCH(QString, instance);
    QFETCH(bool, serialInstance);
    UsbDeviceFacts device = FakeUsbSource::phone(serial);
    // Must be set before the names are built: the made-up instance 6&0&1&2 in the rows above ends
    // in the numbers of this port.
    device.port = QStringLiteral("1-2");
    const ST_USB fromPath = usbFromInterfacePath(device.interfacePath());
    const ST_USB fromId = usbFromInstanceId(device.instanceId());
    QCOMPARE(fromPath.vid, QStringLiteral("18D1"));
    QCOMPARE(fromPath.pid, QStringLiteral("4EE7"));
    QCOMPARE(fromPath.instanceId, instance);
    QCOMPARE(fromPath.interfaceClass, QString::fromLatin1(usbDeviceInterfaceGuid));
    // Both names must give the same instance, so that a device found by one can be matched with
    // the other.
    QCOMPARE(fromId.instanceId, instance);
    QCOMPARE(hasSerialInstanceId(fromId.instanceId), serialInstance);
}

void RecognitionTest::driverByNodeStatus_data()
{
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<bool>("working");
    // 25190410 is 0x180600A, in which bit 0x400 is clear.
    QTest::newRow("started") << QStringList{"25190410", "0"} << true;
    // 0x40A, or 1034 as text, has bit 0x400 set.
    QTest::newRow("has problem") << QStringList{QString::number(0x400 | 0x0A), "28"} << false;
    // Both items are required, so a single one fails although 10 does not have the bit set.
    QTest::newRow("one item") << QStringList{"10"} << false;
    // Text that is not a number is not taken as a problem.
    QTest::newRow("not a number") << QStringList{"x", "0"} << true;
}

void RecognitionTest::driverByNodeStatus()
{
    QFETCH(QStringList, facts);
    QFETCH(bool, working);
    QCOMPARE(DriverByNodeStatus().check(facts), working);
}

void RecognitionTest::driverByClass_data()
{
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<bool>("working");
    QTest::newRow("class") << QStringList{"USB"} << true;
    // Spaces alone count as no class, but the tab in the next row does count, so this is not a
    // trim of all white space.
    QTest::newRow("blanks") << QStringList{"   "} << false;
    QTest::newRow("tab counts") << QStringList{"\t"} << true;
    // The list must hold exactly one item. A second one fails the check even when the first is a
    // good class.
    QTest::newRow("two items") << QStringList{"USB", "x"} << false;
}

void RecognitionTest::driverByClass()
{
    QFETCH(QStringList, facts);
    QFETCH(bool, working);
    QCOMPARE(DriverByClass().check(facts), working);
}

void RecognitionTest::debugByDesc_data()
{
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<bool>("debugging");
    // The first item holds the descriptions, the second the compatible ids. A match in either is
    // enough, and here the ids are empty.
    QTest::newRow("description") << QStringList{"Nexus 5:LGE;Android ADB Interface:LGE;", ""} << true;
    // Class FF, subclass 42, protocol 01 is the adb interface, so debugging is seen even when no
    // description names it.
    QTest::newRow("compatible id")
        << QStringList{"Nexus 5:LGE", "USB\\DevClass_00:USB\\Class_FF&SubClass_42&Prot_01"} << true;
    QTest::newRow("neither") << QStringList{"Nexus 5:LGE;MTP:LGE;", "USB\\Class_06&SubClass_01&Prot_01"} << false;
}

void RecognitionTest::debugByDesc()
{
    QFETCH(QStringList, facts);
    QFETCH(bool, debugging);
    QCOMPARE(DebugByDesc().check(facts), debugging);
}

void RecognitionTest::nodeDeviceId_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("deviceId");
    QTest::newRow("built") << "" << "abc" << "USB\\VID_18D1&PID_4EE7\\abc";
    // The stored id is returned as it is, without the USB prefix and the ids that a built one
    // gets.
    QTest::newRow("stored wins") << "abc" << "abc" << "abc";
    // Vendor and product id are set here too, but without an instance no partial id is built.
    QTest::newRow("instance missing") << "" << "" << "";
}

void RecognitionTest::nodeDeviceId()
{
    QFETCH(QString, stored);
    QFETCH(QString, instance);
    QFETCH(QString, deviceId);
    ST_USB usb;
    usb.vid = QStringLiteral("18D1");
    usb.pid = QStringLiteral("4EE7");
    usb.instanceId = instance;
    InterfaceNode node(usb);
    // Setting an empty id counts as not having one, so deviceId() falls back to building it.
    node.setDeviceId(stored);
    QCOMPARE(node.deviceId(), deviceId);
    QCOMPARE(node.nodeKind(), 1);
    QCOMPARE(node.propertyTable().size(), 38);
    // SPDRP_MFG is 11 in the Windows setup API, and the table keeps that numbering.
    QCOMPARE(node.propertyTable().value("SPDRP_MFG"), qint64(11));
}

void RecognitionTest::nodeFromSystem_data()
{
    QTest::addColumn<bool>("debugging");
    QTest::addColumn<bool>("accessible");
    QTest::addColumn<bool>("workingDriver");
    QTest::addColumn<bool>("usbDebugging");
    QTest::newRow("ready") << true << true << true << true;
    QTest::newRow("debugging off") << false << true << true << false;
    // Missing access rights show up as a driver that does not work. Debugging is judged apart from
    // that and is still seen.
    QTest::newRow("no access rights") << true << false << false << true;
}

void RecognitionTest::nodeFromSystem()
{
    QFETCH(bool, debugging);
    QFETCH(bool, accessible);
    QFETCH(bool, workingDriver);
    QFETCH(bool, usbDebugging);
    testsupport::FakeUsbSource usb;
    // The lookup now goes to a local object, so the last line sets it back to the environment's
    // source before this one is gone.
    setUsbDeviceSource(&usb);
    usb.addPresent(FakeUsbSource::phone(QStringLiteral("0123"), debugging, accessible));
    InterfaceNode node(usbFromInstanceId(QStringLiteral("USB\\VID_18D1&PID_4EE7\\0123")));
    node.setDeviceId(QStringLiteral("0123"));
    // Has to come after the source, the ids and the device id are in place, because the checks
    // below rest on what it reads.
    node.loadFromSystem();
    QCOMPARE(node.hasWorkingDriver(), workingDriver);
    QCOMPARE(node.hasUsbDebugging(), usbDebugging);
    // Debugging adds one more interface below the phone, which makes two children instead of one.
    QCOMPARE(node.children().size(), debugging ? 2 : 1);
    // The children are of kind 2, while the InterfaceNode itself is of kind 1.
    QCOMPARE(node.children().first()->nodeKind(), 2);
    QCOMPARE(node.descriptions().value(0), QStringLiteral("Nexus 5:LGE"));
    setUsbDeviceSource(&m_env->usb());
}

void RecognitionTest::backendReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("android");
    QTest::newRow("array") << R"({"result":true,"data":[{"isandroid":true}]})" << true;
    // data may be an object as well as an array, and the number 1 counts as true.
    QTest::newRow("object") << R"({"result":true,"data":{"k":{"isandroid":1}}})" << true;
    // A non-empty string counts as true, even "0". The same rule lets the result "1" pass.
    QTest::newRow("string 0 is true") << R"({"result":"1","data":[{"isandroid":"0"}]})" << true;
    QTest::newRow("not android") << R"({"result":true,"data":[{"isandroid":false}]})" << false;
    QTest::newRow("result false") << R"({"result":false,"data":[{"isandroid":true}]})" << false;
    QTest::newRow("data empty") << R"({"result":true,"data":[]})" << false;
    QTest::newRow("no isandroid") << R"({"result":true,"data":[{"model":"x"}]})" << false;
    QTest::newRow("empty reply") << "" << false;
    QTest::newRow("script text") << "alert(1)" << false;
    // The answer must be an object at the top, so the entry is not looked for in a bare array.
    QTest::newRow("array reply") << R"([{"isandroid":true}])" << false;
}

void RecognitionTest::backendReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, android);
    // Tests the reading of the reply on its own. The call further down takes the whole way through
    // the node and the lookup.
    QCOMPARE(PidVid::isAndroidReply(reply), android);
    // Shared, so that the test can still read the recorded questions after the lookup has been
    // handed over.
    auto lookup = std::make_shared<testsupport::FakePhoneTypeLookup>(reply);
    setPhoneTypeLookup(lookup);
    ST_USB usb;
    usb.pid = QStringLiteral("4EE7");
    usb.vid = QStringLiteral("18D1");
    usb.instanceId = QStringLiteral("0123");
    InterfaceNode node(usb);
    QCOMPARE(PidVid().isAndroidPhone(&node), android);
    // Exactly one question with one entry, made of product id, vendor id and instance joined by
    // "#".
    QCOMPARE(lookup->asked, QList<QStringList>{{QStringLiteral("4EE7#18D1#0123")}});
    // Takes the fake out again, so that its answer does not reach later tests.
    setPhoneTypeLookup(nullptr);
}

void RecognitionTest::lookupBody()
{
    QCOMPARE(phoneTypeLookupBody({"4EE7#18D1#0123"}),
             QByteArray("{\"request\":\"devicetype\",\"params\":[{\"pid\":\"4EE7\",\"vid\":\"18D1\"}]}"));
    // Values are JSON strings: a quote or backslash cannot change the request.
    const QByteArray quoted = phoneTypeLookupBody({QStringLiteral("a\"b#c\\d#e")});
    // The entry splits at "#" into a"b, c\d and e. Parsing the body again must give the first part
    // back unchanged.
    QCOMPARE(QJsonDocument::fromJson(quoted).object().value("params").toArray().at(0).toObject().value("pid").toString(),
             QStringLiteral("a\"b"));
    // An entry without "#" has no ids to ask for, so there is no body at all, just as for an empty
    // list.
    QCOMPARE(phoneTypeLookupBody({"no-hash"}), QByteArray());
    QCOMPARE(phoneTypeLookupBody({}), QByteArray());
}

void RecognitionTest::adbList_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("mapBefore");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("states");   // of the keys, in key order
    QTest::newRow("two phones: both enter") << QByteArray("List of devices attached\nAAA\tdevice\nBBB\tdevice\n\n")
                                            << false << true << QStringList{"AAA", "BBB"}
                                            << QStringList{"device", "device"};
    // A phone that is not ready enters with its state: the screens show it and what to do.
    QTest::newRow("offline only, empty map") << QByteArray("List of devices attached\nAAA\toffline\n\n") << false
                                             << true << QStringList{"AAA"} << QStringList{"offline"};
    // The phone from before stays in the map. Its state is empty because it was put in by hand and
    // adb did not list it.
    QTest::newRow("offline only, map held a phone") << QByteArray("List of devices attached\nAAA\toffline\n\n")
                                                    << true << true << QStringList{"AAA", "OLD"}
                                                    << QStringList{"offline", ""};
    // The answer tells whether adb listed a phone, not whether the map holds one.
    QTest::newRow("header only, map held a phone") << QByteArray("List of devices attached\n\n") << true << false
                                                   << QStringList{"OLD"} << QStringList{""};
    QTest::newRow("unauthorized and ready")
        << QByteArray("List of devices attached\nAAA\tunauthorized\nBBB\tdevice\n\n") << false << true
        << QStringList{"AAA", "BBB"} << QStringList{"unauthorized", "device"};
    // The state is everything after the tab. Splitting at blanks would cut it down to "no".
    QTest::newRow("no permissions keeps adb's explanation")
        << QByteArray("List of devices attached\nCCC\tno permissions (user in plugdev group); see [http://x]\n\n")
        << false << true << QStringList{"CCC"}
        << QStringList{"no permissions (user in plugdev group); see [http://x]"};
}

void RecognitionTest::adbList()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, mapBefore);
    QFETCH(bool, answer);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, states);
    DeviceManager *manager = DeviceManager::instance();
    if (mapBefore)
        manager->insertDevice(QStringLiteral("OLD"), new InterfaceNode);
    // The fake adb answers the "devices" command with this row's text.
    m_env->adb().setRules({testsupport::FakeAdb::rule({"devices"}, QString::fromLatin1(output))});
    // The list comes from adb and not from a device node, so no node is passed.
    QCOMPARE(AdbDesc().isAndroidPhone(nullptr), answer);
    QCOMPARE(manager->deviceKeys(), keys);
    QStringList seen;
    // The key comparison above leaves the test on a mismatch, so each key looked up here is known
    // to be in the map.
    for (const QString &key : keys)
        seen << manager->device(key)->adbState();
    QCOMPARE(seen, states);
}

void RecognitionTest::adbListCache()
{
    XmlOperation cache;
    // Makes sure that the default constructor uses the test's file before anything is written.
    QCOMPARE(cache.path(), m_env->cachePath());
    cache.addDevice("", "", "AAA", "", "UnknowCommitXml");
    cache.addDevice("", "", "BBB", "Pixel", "AndroidXml");

    // A phone that adb lists as ready is moved from the unknown flag to the Android one. The two
    // checks below look at both sides of that move.
    QVERIFY(AdbDesc::enterListedPhone("List of devices attached\nAAA\tdevice\n\n"));
    QVERIFY(!cache.hasDevice("", "", "AAA", "UnknowCommitXml"));
    QVERIFY(cache.hasDevice("", "", "AAA", "AndroidXml"));

    // The cache holds BBB and adb says bbb. The entry is found regardless of case and gives its
    // model, while the map's key keeps adb's spelling.
    QVERIFY(AdbDesc::enterListedPhone("List of devices attached\nbbb\tdevice\n\n"));
    QCOMPARE(DeviceManager::instance()->device("bbb")->model(), QStringLiteral("Pixel"));
    QDomDocument document;
    QFile file(m_env->cachePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(document.setContent(&file));
    QCOMPARE(document.documentElement().elementsByTagName("DeviceInfoItem").count(), 2); // not added twice
}

QTEST_MAIN(RecognitionTest)
#include "tst_recognition.moc"
