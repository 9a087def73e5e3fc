// The device manager end to end: simulated USB plug-ins and removals, the device list sent to the
// UI, and the user's choice of a phone running the agent set-up against the fake adb client.
#include "app/marlo.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "device/adbmanager.h"
#include "device/devicemanager.h"
#include "device/devicenode.h"
#include "device/wifipairing.h"
#include "device/winmessageproc.h"
#include "device/winregisternotify.h"
#include "device/xmloperation.h"
#include "fakes/fakephonetypelookup.h"
#include "fakes/phonetestenv.h"

#include <QSignalSpy>
#include <QtTest>

using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

// It holds letters on purpose of the cases below: its lower-case form differs, so they can check
// that upper and lower case are treated as the same phone.
const QString serial = QStringLiteral("0123456789ABCDEF");

// One message sent to the UI. response tells the two signals of UiNotifier apart: true for
// signalResponseDataReady, false for signalNotifyUI. The error flag of both is dropped.
struct Note
{
    bool response;
    int code;
    QStringList data;
};

// Builds the list text expected for a single phone, for example
// [{"instanceId":"PHONE1","phoneModel":"","state":""}]. Nothing is escaped here, so a model with
// quotes has to be passed in already escaped.
QString listOf(const QString &instanceId, const QString &model = QString(), const QString &state = QString())
{
    return QStringLiteral("[{\"instanceId\":\"") + instanceId + QStringLiteral("\",\"phoneModel\":\"") + model
           + QStringLiteral("\",\"state\":\"") + state + QStringLiteral("\"}]");
}

// An adb state can be a whole sentence. The cases expect it in the device list uncut, blanks and
// punctuation included.
const QString noPermissions = QStringLiteral("no permissions (user in plugdev group; are your udev rules wrong?)");

} // namespace

// The cases share one DeviceManager, the single instance of the program, together with one
// environment and one message source. What a case leaves in them is undone by init() before the
// next one starts.
class DeviceManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plugAndUnplugPhoneWithDebugging();
    void chooseRunsAgentSetup();
    void secondPhoneJoinsTheList();
    void arrivalOfAListedPhoneIsDropped();
    void removalMatchesSerialIgnoringCase();
    void recognitionThroughBackend();
    void cachedModelShownWithoutBackend();
    void unrecognisedDevicesReportedOnce();
    void mapChangingDuringLookup();
    void deviceListText();
    void chooseExamines_data();
    void chooseExamines();
    void chooseAfterDriverInstall();
    void chooseUnknownKey();
    void usbDebuggingOpened_data();
    void usbDebuggingOpened();
    void wlanCodeAnsweredAsInvalid();
    void removalKeepsWlanPhone();
    void registerStartsMonitor();
    void notReadyPhoneIsListedWithItsState_data();
    void notReadyPhoneIsListedWithItsState();
    void phoneWithoutAccessIsListedWithoutTheGuide();
    void notReadyPhoneIsFollowedUntilReady();
    void notReadyPhoneGoneIsRemoved();
    void goingBackEndsTheDriverStep();

private:
    QList<Note> notes(int code) const;
    void adbLists(const QList<QPair<QString, QString>> &devices);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    // Shared with the installed lookup, so a case can still change the reply, or hook into the
    // call, after init() has put it in place.
    std::shared_ptr<testsupport::FakePhoneTypeLookup> m_lookup;
    WinMessageProc m_proc;
    QList<Note> m_notes;
    // The keys for which the manager asked to start the agent set-up. Apart from
    // chooseRunsAgentSetup nothing answers that signal, so no set-up runs and the key is just
    // noted.
    QStringList m_started;
    // Stays empty unless a case connects signalRequestData itself; that case must disconnect it
    // again, as the manager lives on.
    QList<QPair<int, QStringList>> m_requests;
    QList<int> m_mentions;
};

// Wires the path an event takes: the fake USB source tells m_proc, m_proc signals the manager, and
// what the manager sends out lands in the lists below. These connections last for the whole run
// and are made once, or the notes would be recorded twice.
void DeviceManagerTest::initTestCase()
{
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_proc.attach(&m_env->usb());
    DeviceManager *manager = DeviceManager::instance();
    connect(&m_proc, &WinMessageProc::signalDevicInterfaceChanged, manager, &DeviceManager::slotDeviceChanged);
    connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, this,
            [this](bool, int code, const QStringList &data) { m_notes << Note{false, code, data}; });
    connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, this,
            [this](bool, int code, const QStringList &data) { m_notes << Note{true, code, data}; });
    connect(manager, &DeviceManager::signalStartAdbManager, this, [this](const QString &s) { m_started << s; });
    connect(manager, &DeviceManager::signalShowMention, this, [this](int code, const QStringList &) {
        m_mentions << code;
    });
    // A poll every 20 ms keeps the cases that wait for a changed adb state short.
    manager->setAdbPollInterval(20);
}

// The order matters: first the manager and the fakes are emptied, then what still runs is stopped,
// and the recorded lists are cleared last, because the steps before can add to them.
void DeviceManagerTest::init()
{
    // By default the backend recognises nothing, so a phone gets into the list through adb or the
    // cache unless the case sets another reply.
    m_lookup = std::make_shared<testsupport::FakePhoneTypeLookup>(QStringLiteral("{\"result\":false}"));
    setPhoneTypeLookup(m_lookup);
    DeviceManager::instance()->clearDevices();
    // A phone remembered from an earlier case would be recognised from this file and skip the
    // lookup.
    QFile::remove(m_env->cachePath());
    m_env->adb().setRules({});
    m_env->adb().clearCalls();
    for (const UsbDeviceFacts &device : m_env->usb().presentDevices())
        m_env->usb().unplug(device.serial);
    DeviceManager *manager = DeviceManager::instance();
    // Emptied once more, since the unplugging above passes through the manager as well.
    manager->clearDevices();
    // Nothing of the previous case is followed or waited for any more.
    manager->slotNotifyFromUi(CommandCode::CHANGE_CONNECTTION_TYPE, {});
    manager->deviceListJson();
    // A poll may still be under way. It has to end before the calls are cleared below, or it would
    // be counted among the next case's adb calls.
    QTRY_VERIFY(!manager->isFollowingAdb());
    m_env->adb().clearCalls();
    setCurrentDevice(CurrentDevice());
    m_notes.clear();
    m_started.clear();
    m_requests.clear();
    m_mentions.clear();
}

void DeviceManagerTest::cleanup()
{
    setPhoneTypeLookup(nullptr);
    // Objects the case left to deleteLater are deleted now and not in the middle of a later case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps the order of arrival, so first() is the earliest note with this code and last() the
// newest.
QList<Note> DeviceManagerTest::notes(int code) const
{
    QList<Note> found;
    for (const Note &note : m_notes) {
        if (note.code == code)
            found << note;
    }
    return found;
}

// Replaces the whole set of rules, so rules for other commands have to be added after this call.
// An empty list stands for an adb client that answers but sees no phone.
void DeviceManagerTest::adbLists(const QList<QPair<QString, QString>> &devices)
{
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput(devices))});
}

void DeviceManagerTest::plugAndUnplugPhoneWithDebugging()
{
    adbLists({{serial, "device"}});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    // No wait is needed: plug() is handled up to the manager before it returns.
    QCOMPARE(DeviceManager::instance()->deviceKeys(), QStringList{serial});
    const QList<Note> lists = notes(CommandCode::APP_UI_USB_LIST);
    QCOMPARE(lists.size(), 1);
    QVERIFY(lists.first().response);
    QCOMPARE(lists.first().data, QStringList{listOf(serial, QString(), "device")});
    QVERIFY(notes(CommandCode::USB_DISCONECTED).isEmpty());

    m_notes.clear();
    adbLists({});
    QSignalSpy hidden(DeviceManager::instance(), &DeviceManager::signalHidePopupViews);
    m_env->usb().unplug(serial);
    QVERIFY(DeviceManager::instance()->isEmpty());
    // Exactly two notes, and in this order: the UI gets the emptied list before it is told of the
    // disconnection. Both carry a single empty string, not an empty list.
    QCOMPARE(m_notes.size(), 2);
    QCOMPARE(m_notes.at(0).code, int(CommandCode::APP_UI_USB_LIST));
    QCOMPARE(m_notes.at(0).data, QStringList{QString()});
    QCOMPARE(m_notes.at(1).code, int(CommandCode::USB_DISCONECTED));
    QCOMPARE(m_notes.at(1).data, QStringList{QString()});
    // The popups may be told to hide more than once; what counts is that it happens at all.
    QVERIFY(hidden.count() >= 1);
}

// Done when: 151004 for a plugged-in phone runs the whole set-up and ends with AdbOnline.
void DeviceManagerTest::chooseRunsAgentSetup()
{
    m_env->shipPackages();
    FakeAdb &adb = m_env->adb();
    adbLists({{serial, "device"}});
    // One shell call gives two answers, split by the marker line: the package list, without
    // com.vellumar.client, and then a dumpsys that does not find the package. This makes the
    // set-up install the client.
    adb.addRule(FakeAdb::rule({"-s", serial, "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.tarna.tmarket\n@@marlo-dump@@\nUnable to find package\n"));
    adb.addRule(FakeAdb::rule({"-s", serial, "install", "**"}, "Performing Streamed Install\nSuccess\n"));
    m_env->usb().plug(FakeUsbSource::phone(serial));
    // The plug-in has already read the adb list. Clearing here lets the expected calls begin with
    // the check made for the click.
    adb.clearCalls();

    // The main window's side of the hand-over, as the phone session does it.
    std::unique_ptr<AdbManager> thread;
    QList<int> states;
    const QMetaObject::Connection handOver =
        connect(DeviceManager::instance(), &DeviceManager::signalStartAdbManager, this, [&](const QString &chosen) {
        thread = std::make_unique<AdbManager>();
        // The signals are raised on the set-up's thread while this object lives on the main one,
        // so they are queued and reach the lambdas when the event loop runs.
        connect(thread.get(), &AdbManager::signalSetUpVellumarClient, this,
                [](bool error, int code, const QStringList &data) { MARLO::sendNotifyUI(error, code, data); });
        connect(thread.get(), &AdbManager::signalAdbProcess, this,
                [&states](AdbManager::AdbDevicesState state) { states << int(state); });
        AdbCommandSet commands = AdbManager::commandsFor(chosen);
        // Hands over what the manager has just seen, so the set-up need not read the adb list a
        // second time: the expected calls hold "devices" once.
        commands.listedReady = DeviceManager::instance()->listedReady(chosen);
        thread->setCommands(commands);
        thread->setAgentProbe([] { return true; });   // no agent behind the fake forward
        thread->start();
    });
    QSignalSpy selected(DeviceManager::instance(), &DeviceManager::signalCurrentDeviceChanged);
    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {serial});

    QCOMPARE(selected.count(), 1);
    const CurrentDevice current = currentDeviceInfo();
    QVERIFY(current.selected);
    QCOMPARE(current.info.device, serial);
    QVERIFY(thread);
    // Waits for exactly one state. Any state reported before AdbOnline would make the list longer
    // and fail the comparison.
    QTRY_COMPARE_WITH_TIMEOUT(states, QList<int>{AdbManager::AdbOnline}, 20000);
    thread->wait();
    // The thread has ended, but its last notes may still be queued for this one; they are
    // delivered here before being counted.
    QCoreApplication::processEvents();
    // The lambda holds references to locals of this case, and later cases raise the same signal,
    // so it must be gone before the case returns.
    disconnect(handOver);

    const QString clientApk = m_env->clientDir() + QStringLiteral("/vellumar.apk");
    // Compared in full and in order, so one adb call too many fails as well. Commands are bundled
    // to save round trips: the package list and dumpsys share one shell call, and the three am
    // commands another, with an echo of the exit code behind each one.
    const QList<QStringList> expected = {
        {"devices"}, // the manager's own check of the chosen key, which the set-up trusts
        {"start-server"},
        {"-s", serial, "shell", "pm", "list", "packages", ";", "echo", "@@marlo-dump@@", ";", "dumpsys", "package",
         "com.vellumar.client"},
        {"-s", serial, "install", "-f", "-r", clientApk},
        {"-s", serial, "shell", "am", "startservice", "-a", "com.vellumar.service", ";", "echo", "@@marlo-rc=$?", ";",
         "am", "start", "-n", "com.vellumar.client/.activity.WifiConnect", ";", "echo", "@@marlo-rc=$?", ";",
         "am", "broadcast", "-a", "com.vellumar.service.start", ";", "echo", "@@marlo-rc=$?"},
        {"-s", serial, "forward", "tcp:51670", "tcp:51670"},
    };
    QCOMPARE(adb.calls(), expected);
    const QList<Note> started = notes(CommandCode::INSTALL_ANDRIOD_APK_START);
    const QList<Note> finished = notes(CommandCode::INSTALL_ANDRIOD_APK_FINISHED);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().data, QStringList{"startSetup"});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().data, QStringList{"finishedSetup"});
}

// A second phone plugged in while one is listed joins the list; the chosen phone stays chosen and
// nothing is connected without the user.
void DeviceManagerTest::secondPhoneJoinsTheList()
{
    const QString second = QStringLiteral("SECONDPHONE00002");
    adbLists({{serial, "device"}});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    // The choice is set directly and not through a click, so that no set-up is asked for and
    // m_started can show that the second phone asks for none either.
    CurrentDevice chosen;
    chosen.selected = true;
    chosen.info.device = serial;
    setCurrentDevice(chosen);
    m_notes.clear();

    // Both phones have to be in the adb list, as the rules are replaced and the first would
    // otherwise seem to be gone.
    adbLists({{serial, "device"}, {second, "device"}});
    m_env->usb().plug(FakeUsbSource::phone(second));
    QStringList keys = DeviceManager::instance()->deviceKeys();
    // The order of the keys is not part of what is tested. Sorted, the serial beginning with a
    // digit comes before the one beginning with a letter.
    keys.sort();
    QCOMPARE(keys, QStringList({serial, second}));
    const QList<Note> lists = notes(CommandCode::APP_UI_USB_LIST);
    QVERIFY(!lists.isEmpty());
    // Only the presence of both phones in the newest list is checked, not their order.
    QVERIFY(lists.last().data.value(0).contains(QStringLiteral("\"instanceId\":\"") + serial));
    QVERIFY(lists.last().data.value(0).contains(QStringLiteral("\"instanceId\":\"") + second));
    QVERIFY(notes(CommandCode::USB_DISCONECTED).isEmpty());
    QVERIFY(m_started.isEmpty());
    QVERIFY(currentDeviceInfo().selected);
    QCOMPARE(currentDeviceInfo().info.device, serial);
}

// udev telling of a phone already listed changes nothing.
void DeviceManagerTest::arrivalOfAListedPhoneIsDropped()
{
    ST_USB usb;
    usb.instanceId = serial;
    // The case does not delete the node; once inserted it is left to the manager.
    DeviceManager::instance()->insertDevice(serial, new InterfaceNode(usb));
    // Spies on the source of the events and not on the manager, so it shows that the message is
    // dropped before the manager hears of it.
    QSignalSpy changes(&m_proc, &WinMessageProc::signalDevicInterfaceChanged);
    // The path carries the serial in lower case while the key is in upper case, and the two still
    // have to match. The parts between the # signs are the ids of the device, its serial and the
    // interface class.
    m_proc.handleMessage(WinMessageProc::DeviceArrival, QStringLiteral("\\\\?\\USB#VID_18D1&PID_4EE7#")
                                                            + serial.toLower()
                                                            + QStringLiteral("#{A5DCBF10-6530-11D2-901F-00C04FB951ED}"));
    QCOMPARE(changes.count(), 0);
    // Nor does a removal of a device that is not in the map.
    m_proc.handleMessage(WinMessageProc::DeviceRemoveComplete,
                         QStringLiteral("\\\\?\\USB#VID_18D1&PID_4EE7#NOTLISTED#{A5DCBF10-6530-11D2-901F-00C04FB951ED}"));
    QCOMPARE(changes.count(), 0);
    QVERIFY(m_notes.isEmpty());
}

void DeviceManagerTest::removalMatchesSerialIgnoringCase()
{
    ST_USB usb;
    usb.instanceId = QStringLiteral("abcdef");
    DeviceManager::instance()->insertDevice(QStringLiteral("abcdef"), new InterfaceNode(usb));
    // Here the case is the other way round: the key is in lower case and the path in upper case.
    QSignalSpy changes(&m_proc, &WinMessageProc::signalDevicInterfaceChanged);
    const QString path = QStringLiteral("\\\\?\\USB#VID_18D1&PID_4EE7#ABCDEF#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
    // Another interface class (a keyboard's input interface) never counts.
    m_proc.handleMessage(WinMessageProc::DeviceRemoveComplete,
                         QStringLiteral("\\\\?\\HID#VID_046D&PID_C52B#ABCDEF#{4D1E55B2-F16F-11CF-88CB-001111000030}"));
    QCOMPARE(changes.count(), 0);
    m_proc.handleMessage(WinMessageProc::DeviceRemoveComplete, path);
    QCOMPARE(changes.count(), 1);
    // The first argument of the signal names the action, the same word that slotDeviceChanged
    // takes.
    QCOMPARE(changes.first().at(0).toString(), QStringLiteral("Remove"));
    QVERIFY(DeviceManager::instance()->isEmpty());
}

void DeviceManagerTest::recognitionThroughBackend()
{
    m_lookup->reply = QStringLiteral("{\"result\":true,\"data\":[{\"isandroid\":true}]}");
    // The adb client has no rules here and the cache is empty, so only the backend's reply can
    // make this a phone.
    m_env->usb().plug(FakeUsbSource::phone(QStringLiteral("PHONE1")));
    // Asked once, for one device, written as product id, vendor id and serial joined by # signs,
    // with the ids in upper case.
    QCOMPARE(m_lookup->asked, QList<QStringList>{{QStringLiteral("4EE7#18D1#PHONE1")}});
    QCOMPARE(notes(CommandCode::APP_UI_USB_LIST).last().data, QStringList{listOf("PHONE1")});
    XmlOperation cache;
    // The answer is remembered in the cache, under the phones.
    QVERIFY(cache.hasDevice("4EE7", "18D1", "PHONE1", "AndroidXml"));
}

void DeviceManagerTest::cachedModelShownWithoutBackend()
{
    XmlOperation cache;
    // The phone is put in both tables, the known phones and the devices reported as unknown; the
    // first has to win.
    cache.addDevice("4EE7", "18D1", "PHONE2", "Nexus \"5\"", "AndroidXml");
    cache.addDevice("4EE7", "18D1", "PHONE2", "", "UnknowCommitXml");
    m_env->usb().plug(FakeUsbSource::phone(QStringLiteral("PHONE2")));
    QVERIFY(m_lookup->asked.isEmpty());
    // The model's quotes must arrive escaped in the JSON. listOf() does not escape, so the
    // backslashes are written out here.
    QCOMPARE(notes(CommandCode::APP_UI_USB_LIST).last().data, QStringList{listOf("PHONE2", "Nexus \\\"5\\\"")});
    // Once recognised as a phone, it must no longer stand among the unknown devices.
    QVERIFY(!cache.hasDevice("", "", "PHONE2", "UnknowCommitXml"));
}

void DeviceManagerTest::unrecognisedDevicesReportedOnce()
{
    // The notes do not show requests to the backend, so this case listens for them itself.
    connect(DeviceManager::instance(), &DeviceManager::signalRequestData, this,
            [this](int code, const QStringList &data) { m_requests << qMakePair(code, data); });
    UsbDeviceFacts mouse = FakeUsbSource::phone(QStringLiteral("MOUSE1"), false, true, "046d", "c077");
    UsbDeviceFacts keyboard = FakeUsbSource::phone(QString(), false, true, "046d", "c31c");
    XmlOperation cache;
    // The mouse is already in the table of reported devices, so only the keyboard is left to
    // report.
    cache.addDevice("C077", "046D", "MOUSE1", "", "UnknowCommitXml");
    // addPresent() adds a device without an arrival event, so nothing happens until
    // reconcileDevices is called below.
    m_env->usb().addPresent(mouse);
    m_env->usb().addPresent(keyboard);
    // False, as neither of the two is a phone.
    QVERIFY(!DeviceManager::instance()->reconcileDevices());
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().first, int(CommandCode::TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT));
    // The keyboard has no serial, so that place stays empty between two # signs and the instance
    // id made up for it follows.
    QCOMPARE(m_requests.first().second, QStringList{QStringLiteral("C31C#046D##6&0&1&2")});
    disconnect(DeviceManager::instance(), &DeviceManager::signalRequestData, this, nullptr);
}

void DeviceManagerTest::mapChangingDuringLookup()
{
    // The real lookup runs an event loop; a removal handled meanwhile must not leave the pass with
    // a dangling node.
    m_lookup->reply = QStringLiteral("{\"result\":true,\"data\":[{\"isandroid\":true}]}");
    // Stands in for a removal handled in the middle of the lookup: the map is emptied and the
    // nodes are really deleted, not just marked for deletion.
    m_lookup->duringPost = [] {
        DeviceManager::instance()->clearDevices();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Gives the pass a node that disappears while it waits for the reply.
    DeviceManager::instance()->insertDevice(QStringLiteral("STALE"), new InterfaceNode);
    m_env->usb().addPresent(FakeUsbSource::phone(QStringLiteral("PHONE3")));
    QVERIFY(DeviceManager::instance()->reconcileDevices());
    // PHONE3 must still get into the list, although the map was emptied during its own lookup.
    QCOMPARE(DeviceManager::instance()->deviceKeys(), QStringList{"PHONE3"});
}

void DeviceManagerTest::deviceListText()
{
    DeviceManager *manager = DeviceManager::instance();
    ST_USB madeUp;
    madeUp.vid = "18D1";
    madeUp.pid = "4EE7";
    // An instance id with & signs is one made up for a device without a serial. Such an entry
    // stays in the map but is left out of the list, so the text is an empty array.
    madeUp.instanceId = "6&0&1";
    manager->insertDevice("6&0&1", new InterfaceNode(madeUp));
    QCOMPARE(manager->deviceListJson(), QStringLiteral("[]"));
    ST_USB phone = madeUp;
    phone.instanceId = "A1";
    auto *node = new InterfaceNode(phone);
    // Quotes and a backslash in one name check that both are escaped in the JSON.
    node->setModel(QStringLiteral("Mi \"Note\" \\ 3"));
    manager->insertDevice("A1", node);
    // The entry has the long form of the id, with vendor and product, the same form that
    // chooseAfterDriverInstall sends back on a click.
    QCOMPARE(manager->deviceListJson(),
             QStringLiteral("[{\"instanceId\":\"USB#VID_18D1&PID_4EE7#A1\",\"phoneModel\":\"Mi \\\"Note\\\" \\\\ 3\","
                            "\"state\":\"\"}]"));
}

// The rows pair what the adb client says with what the USB side shows. In none of them is the
// phone ready, so started is false throughout and the rows differ in the notes that follow the
// click.
void DeviceManagerTest::chooseExamines_data()
{
    QTest::addColumn<QString>("adbState");
    QTest::addColumn<bool>("debugging");
    QTest::addColumn<bool>("accessible");
    QTest::addColumn<bool>("driverStep");    // someone takes the driver step
    QTest::addColumn<QList<int>>("codes");   // notifications, in order
    QTest::addColumn<bool>("started");
    // A phone the adb client lists but that is not ready gets its hint; one it may not open goes
    // to the driver step.
    QTest::newRow("unauthorized, debugging on")
        << "unauthorized" << true << true << false << QList<int>{CommandCode::CHECK_USB_MODEL_OPEN} << false;
    QTest::newRow("offline") << "offline" << true << true << false << QList<int>{CommandCode::CHECK_PHONE_OFFLINE}
                             << false;
    QTest::newRow("listed without permissions, driver step")
        << noPermissions << true << false << true << QList<int>{CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START} << false;
    // With nobody to take the driver step, the start note is followed at once by the error note,
    // so the UI does not wait for a step that will not come.
    QTest::newRow("listed without permissions, nobody takes the step")
        << noPermissions << true << false << false
        << QList<int>{CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START, CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR} << false;
    // The device can be opened but shows no debugging interface, so the user is asked to turn
    // debugging on and no driver step is tried.
    QTest::newRow("not listed, debugging off")
        << "" << false << true << false << QList<int>{CommandCode::CHECK_USB_MODEL_OPEN} << false;
    QTest::newRow("not listed, not accessible, nobody takes the step")
        << "" << true << false << false
        << QList<int>{CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START, CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR}
        << false;
    QTest::newRow("not listed, not accessible, driver step")
        << "" << true << false << true << QList<int>{CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START} << false;
}

void DeviceManagerTest::chooseExamines()
{
    QFETCH(QString, adbState);
    QFETCH(bool, debugging);
    QFETCH(bool, accessible);
    QFETCH(bool, driverStep);
    QFETCH(QList<int>, codes);
    QFETCH(bool, started);
    // The backend vouches for the phone, so it is listed even in the rows where the adb client
    // does not know it.
    m_lookup->reply = QStringLiteral("{\"result\":true,\"data\":[{\"isandroid\":true}]}");
    // An empty state stands for a phone missing from the adb list, not for one listed with an
    // empty state.
    if (adbState.isEmpty())
        adbLists({});
    else
        adbLists({{serial, adbState}});
    QStringList steps;
    connect(DeviceManager::instance(), &DeviceManager::signalRequestData, this,
            [this](int code, const QStringList &data) { m_requests << qMakePair(code, data); });
    // Being connected to signalDriverStep is what makes someone take the step here; without a
    // receiver the rows expect the error note.
    if (driverStep)
        connect(DeviceManager::instance(), &DeviceManager::signalDriverStep, this,
                [&steps](const QString &key) { steps << key; });
    m_env->usb().plug(FakeUsbSource::phone(serial, debugging, accessible));
    QCOMPARE(DeviceManager::instance()->deviceKeys(), QStringList{serial});
    // The plug-in has sent its own list and notes; what is compared below must come from the click
    // alone.
    m_notes.clear();
    m_requests.clear();

    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {serial});
    QList<int> seen;
    for (const Note &note : m_notes)
        seen << note.code;
    // Read right after the click without running the event loop, so results of later polls cannot
    // mix in.
    QCOMPARE(seen, codes);
    QCOMPARE(m_started, started ? QStringList{serial} : QStringList());
    // No driver is searched for on the web any more.
    QVERIFY(m_requests.isEmpty());
    disconnect(DeviceManager::instance(), &DeviceManager::signalRequestData, this, nullptr);
    // The receiver has to go before the next row: it points at the local steps, and it would count
    // there as someone taking the step.
    if (driverStep) {
        QCOMPARE(steps, QStringList{serial});
        disconnect(DeviceManager::instance(), &DeviceManager::signalDriverStep, this, nullptr);
    }
    // The phone stays chosen although nothing was started, so it can be connected once it becomes
    // ready.
    QVERIFY(currentDeviceInfo().selected);
}

void DeviceManagerTest::chooseAfterDriverInstall()
{
    adbLists({{serial, "device"}});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    // The click sends the long form with the serial in lower case. It has to lead to the listed
    // phone, and the set-up is started with the key as listed, in upper case.
    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION,
                                                {QStringLiteral("USB#VID_18D1&PID_4EE7#") + serial.toLower()});
    QCOMPARE(m_started, QStringList{serial});
}

void DeviceManagerTest::chooseUnknownKey()
{
    // Another phone is still chosen beforehand. Clicking a key that is not in the list must drop
    // this choice too, and not fall back on the old phone.
    setCurrentDevice(CurrentDevice{STUUSBINFO{"18D1", "4EE7", "", "OLD"}, true});
    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {QStringLiteral("GONE")});
    QVERIFY(!currentDeviceInfo().selected);
    QCOMPARE(notes(CommandCode::USB_DISCONECTED).size(), 1);
    QVERIFY(m_started.isEmpty());
}

// The rows cover the click on "debugging is on". Either source is enough to start: the adb list
// showing the phone ready, or the USB side showing the debugging interface.
void DeviceManagerTest::usbDebuggingOpened_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("adbState");
    QTest::addColumn<bool>("debugging");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("mentions");
    // Without a chosen phone there is nothing to start, even though the USB side shows debugging,
    // and the guide is shown again.
    QTest::newRow("no phone") << false << "" << true << false << QList<int>{CommandCode::CHECK_USB_MODEL_OPEN}
                              << QList<int>();
    QTest::newRow("listed ready") << true << "device" << true << true << QList<int>() << QList<int>();
    // The PC is not accepted yet: the guide stays, and the phone is connected once it is ready.
    QTest::newRow("listed unauthorized") << true << "unauthorized" << true << false
                                         << QList<int>{CommandCode::CHECK_USB_MODEL_OPEN} << QList<int>();
    QTest::newRow("interface shows debugging") << true << "" << true << true << QList<int>() << QList<int>();
    // The user said debugging is on but neither source agrees. This is told through a mention, so
    // no note is expected.
    QTest::newRow("still off") << true << "" << false << false << QList<int>()
                               << QList<int>{CommandCode::MENTIONS_USB_DEBUG_OFF};
}

void DeviceManagerTest::usbDebuggingOpened()
{
    QFETCH(bool, selected);
    QFETCH(QString, adbState);
    QFETCH(bool, debugging);
    QFETCH(bool, started);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, mentions);
    adbLists(adbState.isEmpty() ? QList<QPair<QString, QString>>() : QList<QPair<QString, QString>>{{serial, adbState}});
    // The phone is present without an arrival event and its node is put in by hand, so that the
    // notes hold nothing but the answer to the click.
    m_env->usb().addPresent(FakeUsbSource::phone(serial, debugging));
    ST_USB usb;
    usb.vid = "18D1";
    usb.pid = "4EE7";
    usb.instanceId = serial;
    auto *node = new InterfaceNode(usb);
    node->setDeviceId(serial);
    DeviceManager::instance()->insertDevice(serial, node);
    if (selected)
        setCurrentDevice(CurrentDevice{STUUSBINFO{"18D1", "4EE7", "", serial}, true});
    DeviceManager::instance()->slotNotifyFromUi(CommandCode::USB_MODEL_OPEN_CLICKED, {});
    QList<int> seen;
    for (const Note &note : m_notes)
        seen << note.code;
    QCOMPARE(seen, codes);
    QCOMPARE(m_mentions, mentions);
    QCOMPARE(m_started, started ? QStringList{serial} : QStringList());
}

void DeviceManagerTest::wlanCodeAnsweredAsInvalid()
{
    // A PC without a network address of its own cannot pair: every code is an invalid one.
    WifiKeyToIp::setLocalAddressSource([] { return QString(); });
    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_WIFI_CONNECTTION, {QStringLiteral("0a1b")});
    // The address source is set for the whole program, so it is put back before any later case
    // could use it.
    WifiKeyToIp::setLocalAddressSource(nullptr);
    // The refusal goes out as a mention and not as a note, which is why m_notes must still be
    // empty below.
    QCOMPARE(m_mentions, QList<int>{CommandCode::MENTIONS_WLAN_INVALID_CODE});
    // A code the manager does not know is passed over in silence.
    DeviceManager::instance()->slotNotifyFromUi(12345, {});
    QVERIFY(m_notes.isEmpty());
}

void DeviceManagerTest::removalKeepsWlanPhone()
{
    // A phone chosen over the network has an address in place of a serial, and no vendor or
    // product id. The removal of some USB device must not end its connection.
    setCurrentDevice(CurrentDevice{STUUSBINFO{"", "", "", "192.168.1.20"}, true});
    DeviceManager::instance()->slotDeviceChanged(QStringLiteral("Remove"), ST_USB());
    QVERIFY(m_notes.isEmpty());
    QVERIFY(currentDeviceInfo().selected);
    // A full re-check that finds no USB phone keeps it as well.
    DeviceManager::instance()->slotDeviceChanged(QStringLiteral("ToJudge"), ST_USB());
    QVERIFY(m_notes.isEmpty());
    QVERIFY(currentDeviceInfo().selected);
}

void DeviceManagerTest::registerStartsMonitor()
{
    WinRegisterNotify notify;
    // Reset first, so that a monitor started earlier cannot make the check below pass.
    m_env->usb().monitoring = false;
    QVERIFY(notify.registerNotify());
    QVERIFY(m_env->usb().monitoring);
}

// The two states differ in their hint: unauthorized leads to the debugging guide without data,
// while offline has a hint of its own that carries the state's text.
void DeviceManagerTest::notReadyPhoneIsListedWithItsState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("hint");
    QTest::addColumn<QStringList>("hintData");
    QTest::newRow("unauthorized") << "unauthorized" << int(CommandCode::CHECK_USB_MODEL_OPEN) << QStringList();
    QTest::newRow("offline") << "offline" << int(CommandCode::CHECK_PHONE_OFFLINE) << QStringList{"offline"};
}

// At start-up or on a plug-in, a phone the adb client lists but that is not ready is listed with its
// state, its hint follows the list once, and the adb list is followed.
void DeviceManagerTest::notReadyPhoneIsListedWithItsState()
{
    QFETCH(QString, state);
    QFETCH(int, hint);
    QFETCH(QStringList, hintData);
    DeviceManager *manager = DeviceManager::instance();
    adbLists({{serial, state}});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    QCOMPARE(manager->deviceListJson(), listOf(serial, QString(), state));
    // The hint is not sent during plug() itself but may come later through the event loop, so it
    // is waited for.
    QTRY_COMPARE(notes(hint).size(), 1);
    QCOMPARE(notes(hint).first().data, hintData);
    QVERIFY(!notes(hint).first().response);
    // The hint comes after the list.
    int listAt = -1;
    int hintAt = -1;
    // Takes the position of the first list and of the hint among the notes, and compares the two.
    for (int i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).code == CommandCode::APP_UI_USB_LIST && listAt < 0)
            listAt = i;
        if (m_notes.at(i).code == hint)
            hintAt = i;
    }
    QVERIFY(listAt >= 0 && listAt < hintAt);
    QVERIFY(manager->isFollowingAdb());
    // Lists sent again while the state stays the same do not repeat the hint.
    const int polls = m_env->adb().calls().size();
    // Two more adb calls show that the list really is being followed and that the same state was
    // read again in the meantime.
    QTRY_VERIFY(m_env->adb().calls().size() >= polls + 2);
    // A further arrival makes the manager go over its devices once more. A hint queued by that
    // would be delivered by processEvents and counted below.
    manager->slotDeviceChanged(QStringLiteral("Add"), ST_USB());
    QCoreApplication::processEvents();
    QCOMPARE(notes(hint).size(), 1);
    QVERIFY(m_started.isEmpty());
}

// "no permissions" is no matter of USB debugging: the list shows the state, the guide stays away.
void DeviceManagerTest::phoneWithoutAccessIsListedWithoutTheGuide()
{
    DeviceManager *manager = DeviceManager::instance();
    adbLists({{serial, noPermissions}});
    // The phone has its debugging interface but may not be opened, which matches the adb state
    // above.
    m_env->usb().plug(FakeUsbSource::phone(serial, true, false));
    QCOMPARE(manager->deviceListJson(), listOf(serial, QString(), noPermissions));
    QTRY_VERIFY(!notes(CommandCode::APP_UI_USB_LIST).isEmpty());
    // A guide that was queued after the list would arrive here, so its absence below means
    // something.
    QCoreApplication::processEvents();
    QVERIFY(notes(CommandCode::CHECK_USB_MODEL_OPEN).isEmpty());
    QVERIFY(m_started.isEmpty());
}

void DeviceManagerTest::notReadyPhoneIsFollowedUntilReady()
{
    DeviceManager *manager = DeviceManager::instance();
    FakeAdb &adb = m_env->adb();
    // The plug-in and the connect click read the list, then one poll still finds it unauthorized.
    adb.setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "unauthorized"}}), 0, QString(), 3),
                  FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "device"}}))});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    // The click comes while the PC is not accepted yet. It must not start the set-up or the driver
    // step, but the choice is kept for the poll that finds the phone ready.
    manager->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {serial});
    QVERIFY(notes(CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START).isEmpty());
    QVERIFY(m_started.isEmpty());
    QVERIFY(currentDeviceInfo().selected);

    // No second click is made: the set-up starts from the poll that first reads the state
    // "device".
    QTRY_COMPARE(m_started, QStringList{serial});
    QVERIFY(notes(CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START).isEmpty());
    // The changed state is also sent to the UI, in a new list.
    QCOMPARE(notes(CommandCode::APP_UI_USB_LIST).last().data, QStringList{listOf(serial, QString(), "device")});
    QCOMPARE(currentDeviceInfo().info.device, serial);
    // Ready: the adb list is no longer read.
    QTRY_VERIFY(!manager->isFollowingAdb());
    const int calls = adb.calls().size();
    // 100 ms is five poll intervals of 20 ms, long enough for a poll that was still running to
    // show up as a further call.
    QTest::qWait(100);
    QCOMPARE(adb.calls().size(), calls);
    QCOMPARE(m_started, QStringList{serial});
}

void DeviceManagerTest::notReadyPhoneGoneIsRemoved()
{
    DeviceManager *manager = DeviceManager::instance();
    // The first read finds the phone offline and later ones find nothing. The USB source still has
    // it plugged in, so it is the adb list alone that makes it disappear.
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "offline"}}), 0, QString(), 1),
                           FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({}))});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    QCOMPARE(manager->deviceKeys(), QStringList{serial});
    // One disconnection although polling may go on for a while: the loss of the phone is told
    // once.
    QTRY_COMPARE(notes(CommandCode::USB_DISCONECTED).size(), 1);
    QVERIFY(manager->isEmpty());
    QCOMPARE(notes(CommandCode::APP_UI_USB_LIST).last().data, QStringList{QString()});
    QVERIFY(!currentDeviceInfo().selected);
    QTRY_VERIFY(!manager->isFollowingAdb());
    QVERIFY(m_started.isEmpty());
}

// Going back to the connection panel ends the driver step's wait for the phone.
void DeviceManagerTest::goingBackEndsTheDriverStep()
{
    DeviceManager *manager = DeviceManager::instance();
    QStringList steps;
    // With this receiver someone takes the driver step, so the click begins the wait for the phone
    // and does not end in an error note.
    connect(manager, &DeviceManager::signalDriverStep, this, [&steps](const QString &key) { steps << key; });
    adbLists({{serial, noPermissions}});
    m_env->usb().plug(FakeUsbSource::phone(serial, true, false));
    manager->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {serial});
    manager->slotNotifyFromUi(CommandCode::CHANGE_CONNECTTION_TYPE, {});
    disconnect(manager, &DeviceManager::signalDriverStep, this, nullptr);
    // The first signal carries the chosen phone. The second has an empty key, which tells whoever
    // took the step to stop waiting.
    QCOMPARE(steps, (QStringList{serial, QString()}));
}

QTEST_MAIN(DeviceManagerTest)
#include "tst_devicemanager.moc"
