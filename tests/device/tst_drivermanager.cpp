// The driver step of a phone the adb client may not open: the access check, the help with the udev
// rule, and the connection once udev reports the access granted. Fake USB source and fake adb.
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "device/devicemanager.h"
#include "device/drivermanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakephonetypelookup.h"
#include "fakes/phonetestenv.h"
#include "platform/udevqueue.h"

#include <QtTest>

using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

const QString serial = QStringLiteral("0123456789ABCDEF");
const QString noPermissions = QStringLiteral("no permissions (missing udev rules? user is in the plugdev group)");

struct Note
{
    int code;
    QStringList data;
};

} // namespace

class DriverManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ruleText();
    void noPermissionsThenAccessGranted();
    void adbStillRefusingGivesTheHelpAgain();
    void otherDevicesAndPhoneChangesAreIgnored();
    void busyUdevIsWaitedForBounded_data();
    void busyUdevIsWaitedForBounded();

private:
    QList<int> codes() const;
    QList<Note> notes(int code) const;

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    WinMessageProc m_proc;
    std::unique_ptr<DriverManager> m_driver;
    QList<Note> m_notes;
    QStringList m_started;
    QList<QPair<int, QStringList>> m_requests;
};

void DriverManagerTest::initTestCase()
{
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_proc.attach(&m_env->usb());
    DeviceManager *manager = DeviceManager::instance();
    connect(&m_proc, &WinMessageProc::signalDevicInterfaceChanged, manager, &DeviceManager::slotDeviceChanged);
    connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, this,
            [this](bool, int code, const QStringList &data) { m_notes << Note{code, data}; });
    connect(manager, &DeviceManager::signalStartAdbManager, this, [this](const QString &s) { m_started << s; });
    // Web requests (20017, 20020) would leave here: none may.
    connect(manager, &DeviceManager::signalRequestData, this,
            [this](int code, const QStringList &data) { m_requests << qMakePair(code, data); });
    manager->setAdbPollInterval(20);
    setPhoneTypeLookup(std::make_shared<testsupport::FakePhoneTypeLookup>(QStringLiteral("{\"result\":false}")));
}

void DriverManagerTest::init()
{
    // The window's side: the driver step owned by it, its reconnection going through the dispatcher
    // to the device manager.
    m_driver = std::make_unique<DriverManager>();
    DeviceManager *manager = DeviceManager::instance();
    connect(manager, &DeviceManager::signalDriverStep, m_driver.get(), &DriverManager::slotDriverStep);
    connect(m_driver.get(), &DriverManager::signalRequestData, this, [this, manager](int code, const QStringList &data) {
        m_requests << qMakePair(code, data);
        manager->slotNotifyFromUi(code, data);
    });
    m_env->adb().setRules({});
    for (const UsbDeviceFacts &device : m_env->usb().presentDevices())
        m_env->usb().unplug(device.serial);
    manager->clearDevices();
    manager->slotNotifyFromUi(CommandCode::CHANGE_CONNECTTION_TYPE, {});
    QTRY_VERIFY(!manager->isFollowingAdb());
    setCurrentDevice(CurrentDevice());
    m_env->adb().clearCalls();
    m_notes.clear();
    m_started.clear();
    m_requests.clear();
}

void DriverManagerTest::cleanup()
{
    m_driver.reset();
    setUdevQueueProbe(nullptr);
    DriverStatus::setWaitLimits(10000, 100);
}

QList<int> DriverManagerTest::codes() const
{
    QList<int> seen;
    for (const Note &note : m_notes)
        seen << note.code;
    return seen;
}

QList<Note> DriverManagerTest::notes(int code) const
{
    QList<Note> found;
    for (const Note &note : m_notes) {
        if (note.code == code)
            found << note;
    }
    return found;
}

void DriverManagerTest::ruleText()
{
    QCOMPARE(DriverManager::udevRuleFor(QStringLiteral("18D1")),
             QStringLiteral("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"18d1\", TAG+=\"uaccess\""));
    QCOMPARE(DriverManager::reconnectionKey("18d1", "4ee7", "abc1"), QStringLiteral("USB#VID_18D1&PID_4EE7#ABC1"));
}

// A phone listed "no permissions": the driver step says how to grant access, then a udev change
// that grants it (adb now lists the phone ready) connects it.
void DriverManagerTest::noPermissionsThenAccessGranted()
{
    FakeAdb &adb = m_env->adb();
    adb.setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, noPermissions}}))});
    m_env->usb().plug(FakeUsbSource::phone(serial, true, false));
    m_notes.clear();
    adb.clearCalls();

    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {serial});
    QCOMPARE(codes(), (QList<int>{CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START, CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR}));
    QCOMPARE(notes(CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR).first().data, (QStringList{"noPermissions", "18d1"}));
    QCOMPARE(m_driver->followed(), serial);
    QVERIFY(m_started.isEmpty());
    // No web request, and the only program run is adb's listing.
    QVERIFY(m_requests.isEmpty());
    for (const QStringList &call : adb.calls())
        QCOMPARE(call, QStringList{"devices"});

    // The rule is in place: udev reports the device changed, adb lists it ready.
    m_notes.clear();
    adb.setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "device"}}))});
    m_env->usb().change(FakeUsbSource::phone(serial, true, true));
    QCOMPARE(codes().value(0), int(CommandCode::INSTALL_ANDRIOD_DRIVER_FINISHED));
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().first, int(CommandCode::OPEN_USB_CONNECTTION));
    QCOMPARE(m_requests.first().second, QStringList{"USB#VID_18D1&PID_4EE7#" + serial});
    QCOMPARE(m_started, QStringList{serial});
    QVERIFY(m_driver->followed().isEmpty());
}

// udev grants access but the adb client still refuses the phone (its server saw the device
// before): one reconnection, the help again, and the phone followed on, never a circle.
void DriverManagerTest::adbStillRefusingGivesTheHelpAgain()
{
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, noPermissions}}))});
    m_env->usb().plug(FakeUsbSource::phone(serial, true, false));
    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {serial});
    m_notes.clear();
    m_env->usb().change(FakeUsbSource::phone(serial, true, true));
    QCOMPARE(codes(), (QList<int>{CommandCode::INSTALL_ANDRIOD_DRIVER_FINISHED, CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START,
                                  CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR}));
    QCOMPARE(notes(CommandCode::INSTALL_ANDRIOD_DRIVER_ERROR).first().data, (QStringList{"noPermissions", "18d1"}));
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_driver->followed(), serial);
    QVERIFY(m_started.isEmpty());
}

void DriverManagerTest::otherDevicesAndPhoneChangesAreIgnored()
{
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, noPermissions}}))});
    m_env->usb().plug(FakeUsbSource::phone(serial, true, false));
    DeviceManager::instance()->slotNotifyFromUi(CommandCode::OPEN_USB_CONNECTTION, {serial});
    QCOMPARE(m_driver->followed(), serial);
    m_notes.clear();
    // Another device, and the followed phone still without access: nothing happens.
    m_env->usb().change(FakeUsbSource::phone(QStringLiteral("OTHER"), true, true));
    m_env->usb().change(FakeUsbSource::phone(serial, true, false));
    QVERIFY(notes(CommandCode::INSTALL_ANDRIOD_DRIVER_FINISHED).isEmpty());
    // The selected phone changed: its access no longer matters.
    m_driver->slotDeviceChange();
    m_env->usb().change(FakeUsbSource::phone(serial, true, true));
    QVERIFY(notes(CommandCode::INSTALL_ANDRIOD_DRIVER_FINISHED).isEmpty());
    QVERIFY(m_requests.isEmpty());
}

void DriverManagerTest::busyUdevIsWaitedForBounded_data()
{
    QTest::addColumn<int>("busyRounds");   // -1: busy for ever
    QTest::addColumn<bool>("plugDuringWait");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<int>("installing");  // signalDriverInstalling emitted
    QTest::newRow("idle") << 0 << false << true << 0;
    QTest::newRow("busy for three looks") << 3 << false << true << 1;
    QTest::newRow("busy for ever: the limit") << -1 << false << false << 1;
    QTest::newRow("a device arrives") << -1 << true << false << 1;
}

void DriverManagerTest::busyUdevIsWaitedForBounded()
{
    QFETCH(int, busyRounds);
    QFETCH(bool, plugDuringWait);
    QFETCH(bool, settled);
    QFETCH(int, installing);
    int looks = 0;
    setUdevQueueProbe([&looks, busyRounds] { return busyRounds < 0 || looks++ < busyRounds; });
    // The limit of a busy queue is far beyond the test's own: only an arrival ends that row early.
    DriverStatus::setWaitLimits(plugDuringWait ? 60000 : 300, 5);
    if (plugDuringWait)
        QTimer::singleShot(30, this, [this] { m_env->usb().plug(FakeUsbSource::phone("NEW", true, true)); });
    DriverStatus status;
    QSignalSpy spy(&status, &DriverStatus::signalDriverInstalling);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(status.waitNoPendingInstalls(), settled);
    QVERIFY(clock.elapsed() < 20000);
    QCOMPARE(spy.count(), installing);
    // The device manager hears the first pending round as 100001.
    QCOMPARE(notes(CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START).size(), installing);
}

QTEST_MAIN(DriverManagerTest)
#include "tst_drivermanager.moc"
