// The home page's states in a real window: a phone plugged in through the fake USB source and
// listed by the fake adb client, the connect click carried to the device manager, then the
// session's notifications driving the connected page, a failed agent set-up and the USB guide.
#include "app/appstartup.h"
#include "app/datainterface.h"
#include "app/marlo.h"
#include "app/mentions.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "device/adbclient.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeadbserver.h"
#include "fakes/phonetestenv.h"
#include "media/screenshots.h"
#include "widgets/ibutton.h"
#include "qmlerrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

const QString serial = QStringLiteral("HT4CTJT01234");

QQuickItem *findItem(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QLatin1String(name));
}

} // namespace

class XvfbHomeScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noDeviceShowsBothCards();
    void pluggedPhoneIsListed();
    void connectClickReachesDeviceManager();
    void connectedPageShowsThePhone();
    void refreshShowsTheCapturedScreen();
    void takeWritesThePictureAsChosen();
    void sdCardWithoutGioSaysWhatToInstall();
    void batteryChargingSteps();
    void failedLoadsShowTheirTip();
    void failedAgentReturnsToConnectionChoice();
    void usbDebuggingGuide();
    void wlanHelpWindow();
    void otherAreaWithoutPhone();
    void unauthorizedPhoneShowsStateAndHint();
    void returnFromDriverWaitGoesBack();

private:
    QImage shoot(const QString &name);
    QQuickItem *root() const { return m_window->mainView()->rootObject(); }
    QString homeState() const { return findItem(root(), "homeUi")->property("state").toString(); }
    void click(QQuickItem *item);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    testsupport::FakeAdbServer m_adbServer;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
};

QImage XvfbHomeScreensTest::shoot(const QString &name)
{
    QCoreApplication::processEvents();
    QTest::qWait(350);   // let the short animations settle
    QScreen *screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0, m_window->x(), m_window->y(), m_window->width(), m_window->height())
                            .toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name);
    return shot;
}

void XvfbHomeScreensTest::click(QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY(item->isVisible());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void XvfbHomeScreensTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    m_proc.attach(&m_env->usb());
    // The device manager's place in the window, as the phone session wires it.
    shellSeams().connectDeviceManager = [this](MARLO *window) {
        DeviceManager *manager = DeviceManager::instance();
        connect(&m_proc, &WinMessageProc::signalDevicInterfaceChanged, manager, &DeviceManager::slotDeviceChanged);
        connect(window, &MARLO::signalNotifyFromUi, manager, &DeviceManager::slotNotifyFromUi);
    };
    // The screenshots come from the fake adb server, as the program's start-up wires them.
    QVERIFY(m_adbServer.listen() != 0);
    AdbClient::setDefaultServer(QHostAddress::LocalHost, m_adbServer.port());
    shellSeams().startScreenshots = [] { ScreenShotReturn::instance()->capture(); };
    MARLO::setApplicationFolder(m_env->home());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
    QVERIFY(root());
}

void XvfbHomeScreensTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

void XvfbHomeScreensTest::noDeviceShowsBothCards()
{
    QCOMPARE(homeState(), QStringLiteral("noDevices"));
    QQuickItem *select = findItem(root(), "connectSelect");
    QVERIFY(select && select->isVisible());
    QCOMPARE(select->property("usbPhonesPresent").toBool(), false);
    const QImage shot = shoot(QStringLiteral("home-1-no-device.png"));
    // The two card icons: the blue USB tile and the green WLAN tile.
    const QQuickItem *usb = findItem(root(), "usbIcon");
    const QQuickItem *wifi = findItem(root(), "wifiIcon");
    QVERIFY(usb && wifi);
    const QColor usbColour = shot.pixelColor(usb->mapToScene(QPointF(20, 57)).toPoint());
    const QColor wifiColour = shot.pixelColor(wifi->mapToScene(QPointF(20, 57)).toPoint());
    QVERIFY2(usbColour.blue() > usbColour.red() + 60, qPrintable(usbColour.name()));
    QVERIFY2(wifiColour.green() > wifiColour.red() + 40, qPrintable(wifiColour.name()));
}

void XvfbHomeScreensTest::pluggedPhoneIsListed()
{
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "device"}}))});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    QQuickItem *select = findItem(root(), "connectSelect");
    QTRY_COMPARE(select->property("usbPhonesPresent").toBool(), true);
    QCOMPARE(select->property("currentId").toString(), serial);
    QCOMPARE(select->property("currentName").toString(), QStringLiteral("Android phone"));
    shoot(QStringLiteral("home-2-phone-listed.png"));
}

void XvfbHomeScreensTest::connectClickReachesDeviceManager()
{
    QSignalSpy fromUi(m_window, &MARLO::signalNotifyFromUi);
    QSignalSpy started(DeviceManager::instance(), &DeviceManager::signalStartAdbManager);
    click(findItem(root(), "usbConnectButton"));
    QCOMPARE(fromUi.count(), 1);
    QCOMPARE(fromUi.first().at(0).toLongLong(), qint64(CommandCode::OPEN_USB_CONNECTTION));
    QCOMPARE(fromUi.first().at(1).toStringList(), QStringList{serial});
    // The fake adb lists the phone as ready: the manager hands it to the agent set-up.
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).toString(), serial);

    QQuickItem *select = findItem(root(), "connectSelect");
    QVERIFY(select->property("connectingShown").toBool());
    QCOMPARE(root()->property("connectingTips").toString(), QStringLiteral("正在连接……"));
    MARLO::sendNotifyUI(false, CommandCode::INSTALL_ANDRIOD_APK_START, {QStringLiteral("startSetup")});
    QTRY_COMPARE(root()->property("connectingTips").toString(), QStringLiteral("正在安装守护……"));
    shoot(QStringLiteral("home-3-connecting.png"));
}

void XvfbHomeScreensTest::connectedPageShowsThePhone()
{
    MARLO::sendNotifyUI(false, CommandCode::INSTALL_ANDRIOD_APK_FINISHED, {QStringLiteral("finishedSetup")});
    MARLO::sendNotifyUI(false, CommandCode::USB_CONECT_SUCESS, {QStringLiteral("Pixel 7")});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_VL_RESPONSE_ALL_INIT, {});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_PHONE_ANDROID_BATTERY_QUERY, {QStringLiteral("{\"level\":\"860\"}")});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_PHONE_ANDROID_WHETHERROOT, {QStringLiteral("{\"root\":\"0\"}")});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_PHONE_ANDROID_GET_MEMORY_INFO,
                        {QStringLiteral("{\"self_total\":\"27917287424\",\"self_available\":\"9663676416\","
                                        "\"sd_total\":\"62277025792\",\"sd_available\":\"51539607552\"}")});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_PHONE_ANDROID_FLOW_CALL_SMS,
                        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4000"), QStringLiteral("128")});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_VL_RESPONSE_PICTURE, {});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_VL_RESPONSE_ALL_FINISH, {});
    QTRY_COMPARE(homeState(), QStringLiteral("connected"));

    QQuickItem *bottom = findItem(root(), "homeBottom");
    QVERIFY(bottom && bottom->isVisible());
    QTRY_COMPARE(bottom->property("loadsFinished").toBool(), true);
    QCOMPARE(bottom->property("phoneGauge").toMap().value("text").toString(), QStringLiteral("17.00G/26.00G"));
    QCOMPARE(bottom->property("phoneGauge").toMap().value("percent").toInt(), 65);
    QCOMPARE(bottom->property("sdGauge").toMap().value("text").toString(), QStringLiteral("10.00G/58.00G"));
    QQuickItem *right = findItem(root(), "homeRight");
    QCOMPARE(right->property("callTime").toString(), QStringLiteral("2小时"));
    QCOMPARE(right->property("smsCount").toString(), QStringLiteral("128"));
    QCOMPARE(findItem(root(), "centerContent")->property("batteryLevel").toReal(), 86.0);
    QCOMPARE(findItem(root(), "currentDeviceName")->property("text").toString(), QStringLiteral("Pixel 7"));
    const QImage shot = shoot(QStringLiteral("home-4-connected.png"));
    const QQuickItem *gauge = findItem(root(), "phoneGaugeBar");
    QVERIFY(gauge);
    // The filled part of the phone gauge is blue, its empty end is light.
    const QPointF filled = gauge->mapToScene(QPointF(20, gauge->height() - 5));
    const QPointF empty = gauge->mapToScene(QPointF(gauge->width() - 8, gauge->height() - 5));
    QVERIFY2(shot.pixelColor(filled.toPoint()).blue() > shot.pixelColor(filled.toPoint()).red() + 60,
             qPrintable(shot.pixelColor(filled.toPoint()).name()));
    QVERIFY(shot.pixelColor(empty.toPoint()).lightness() > 200);

    // The current-phone strip opens the change-device dialog; a press elsewhere closes it.
    QQuickItem *dialog = root()->property("dlg").value<QQuickItem *>();
    QVERIFY(dialog && !dialog->isVisible());
    click(findItem(root(), "currentDeviceName"));
    QTRY_VERIFY(dialog->isVisible());
    shoot(QStringLiteral("home-4b-change-device.png"));
    click(findItem(root(), "homeRight"));
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(homeState(), QStringLiteral("connected"));
}

// The refresh button under the phone asks for a screenshot: the fake adb server's test pattern
// (red above, blue below, in 32-bit RGBA) comes back as a BMP file and fills the phone's screen.
void XvfbHomeScreensTest::refreshShowsTheCapturedScreen()
{
    m_adbServer.setScript(testsupport::FakeAdbServer::redOverBlueScreen(180, 320));
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = serial;
    phone.info.model = QStringLiteral("Pixel 7");
    setCurrentDevice(phone);

    QQuickItem *image = findItem(root(), "screenShotImage");
    QVERIFY(image && image->isVisible());
    click(findItem(root(), "shotRefresh"));
    QTRY_VERIFY_WITH_TIMEOUT(image->property("source").toUrl().isLocalFile(), 5000);
    const QString file = image->property("source").toUrl().toLocalFile();
    QVERIFY2(QFileInfo(file).fileName().startsWith(QStringLiteral("vellumar_Pixel 7_")), qPrintable(file));
    QCOMPARE(m_adbServer.requests().value(0), QByteArray("host:transport:") + serial.toLatin1());
    QTRY_COMPARE(image->property("status").toInt(), 1);  // Image.Ready
    QTRY_COMPARE(image->opacity(), 1.0);
    const QImage shot = shoot(QStringLiteral("home-5-screenshot.png"));
    const QColor top = shot.pixelColor(image->mapToScene(QPointF(image->width() / 2, image->height() / 4)).toPoint());
    const QColor bottom =
        shot.pixelColor(image->mapToScene(QPointF(image->width() / 2, image->height() * 3 / 4)).toPoint());
    QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
    QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    setCurrentDevice(CurrentDevice());
}

// "截屏" under the phone writes the captured screen under the name the user gave, ".png" added when
// the name has none, inside the phone's frame while "包含手机外壳" is ticked and bare once it is
// unticked; a file that cannot be written is told in a tip.
void XvfbHomeScreensTest::takeWritesThePictureAsChosen()
{
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = serial;
    phone.info.model = QStringLiteral("Pixel 7");
    setCurrentDevice(phone);
    QTemporaryDir folder;
    QString proposed;
    QString answer = folder.filePath(QStringLiteral("framed"));
    DataInterface::setSaveNameChooser([&](const QString &, const QString &name, const QString &) {
        proposed = name;
        return answer;
    });
    QQuickItem *take = findItem(root(), "shotTake");
    click(take);
    QVERIFY2(proposed.endsWith(QStringLiteral(".png")), qPrintable(proposed));
    const QImage framed(answer + QStringLiteral(".png"));
    QVERIFY2(!framed.isNull(), "the picture is written with the .png the name lacked");
    QVERIFY2(framed.width() > 180 && framed.height() > 320, "the housing is drawn around the screen");

    // Unticked in the menu: the next picture is the screen alone.
    click(findItem(root(), "shotMenuArrow"));
    QQuickItem *housing = findItem(root(), "shotMenuHousing");
    QTRY_VERIFY(housing->isVisible());
    click(housing);
    QTRY_VERIFY(!findItem(root(), "shotMenu")->isVisible());
    answer = folder.filePath(QStringLiteral("bare.png"));
    click(take);
    QCOMPARE(QImage(answer).size(), QSize(180, 320));

    // A folder that does not exist: nothing is written and the user is told.
    answer = folder.filePath(QStringLiteral("gone/shot.png"));
    click(take);
    MentionDialog *tip = m_window->mentionsManager()->dialog();
    QVERIFY(tip);
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->bodyText(), QString(txtScreenshotNotSaved));
    QVERIFY(!QFile::exists(answer));
    QScreen *screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0, tip->x(), tip->y(), tip->width(), tip->height())
        .save(QStringLiteral(MARLO_SCREENSHOT_DIR "/home-5b-screenshot-not-saved.png"));
    QTest::mouseClick(tip->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!tip->isVisible());

    // Ticked again for the tests that follow.
    click(findItem(root(), "shotMenuArrow"));
    QTRY_VERIFY(housing->isVisible());
    click(housing);
    DataInterface::setSaveNameChooser({});
    setCurrentDevice(CurrentDevice());
}

// "SD卡管理" on a desktop without gio: a tip says what to install instead of a line on stderr.
void XvfbHomeScreensTest::sdCardWithoutGioSaysWhatToInstall()
{
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = serial;
    setCurrentDevice(phone);
    MARLO::sendNotifyUI(false, CommandCode::TRADE_PHONE_ANDROID_FTP_INFO, {QStringLiteral("{}")});
    QQuickItem *bottom = findItem(root(), "homeBottom");
    QTRY_VERIFY(bottom->property("ftpReady").toBool() && bottom->property("sdPresent").toBool());
    QTemporaryDir emptyBin;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyBin.path().toUtf8());
    click(findItem(root(), "sdCardButton"));
    MentionDialog *tip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tip = m_window->mentionsManager()->dialog()) && tip->isVisible()
                                 && tip->bodyText().contains(QStringLiteral("libglib2.0-bin")),
                             20000);
    qputenv("PATH", path);
    QCOMPARE(tip->titleText(), QString(txtFtpTool));
    QScreen *screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0, tip->x(), tip->y(), tip->width(), tip->height())
        .save(QStringLiteral(MARLO_SCREENSHOT_DIR "/home-5c-sdcard-without-gio.png"));
    QTest::mouseClick(tip->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!tip->isVisible());
    setCurrentDevice(CurrentDevice());
}

// Shots of the status bar's battery at 86 %: the charging level bar steps through whole pixels
// from 12 to the full 14 and starts again. Shots are taken until the bar has been seen at two
// widths (each width's shot kept), and every width seen lies in that range.
void XvfbHomeScreensTest::batteryChargingSteps()
{
    QQuickItem *battery = findItem(root(), "battery");
    QVERIFY(battery && battery->isVisible());
    QCOMPARE(battery->property("betteryValue").toReal(), 86.0);
    const QPoint at = battery->mapToScene(QPointF(0, 0)).toPoint() + m_window->geometry().topLeft();
    QScreen *screen = QGuiApplication::primaryScreen();
    QSet<int> widths;
    const auto shoot = [&] {
        const QImage image = screen->grabWindow(0, at.x(), at.y(), int(battery->width()), int(battery->height())).toImage();
        // The level bar starts 2 pixels in (the frame and its gap); read along the icon's middle row.
        int width = 0;
        for (int x = 2; x < 2 + 16; ++x) {
            const QColor colour = image.pixelColor(x, image.height() / 2);
            if (colour.green() > colour.red() + 60 && colour.green() > colour.blue() + 60)
                ++width;
        }
        if (!widths.contains(width))
            image.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/battery-%1px.png").arg(width));
        widths.insert(width);
        return widths.size() >= 2;
    };
    // A step comes every two seconds; the limit is for a bar that never moves.
    QTRY_VERIFY2_WITH_TIMEOUT(shoot(), qPrintable(QStringLiteral("the level bar did not move: %1").arg(widths.values().value(0))),
                              60000);
    for (int width : widths)
        QVERIFY2(width >= 12 && width <= 14, qPrintable(QString::number(width)));
}

// Loads that failed on the messages page: the tip says loading was partial, not "ready", and the
// month's message count reads as not read instead of zero.
void XvfbHomeScreensTest::failedLoadsShowTheirTip()
{
    MARLO::sendNotifyUI(false, CommandCode::TRADE_VL_RESPONSE_ALL_INIT, {});
    MARLO::sendNotifyUI(false, CommandCode::TRADE_PHONE_ANDROID_FLOW_CALL_SMS,
                        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4000"), QStringLiteral("0")});
    const QStringList pages{QString::number(CommandCode::TRADE_VL_REQUEST_MESSAGE)};
    MARLO::sendResponseDataReady(true, CommandCode::TRADE_VL_RESPONSE_PICTURE, pages);
    MARLO::sendResponseDataReady(true, CommandCode::TRADE_VL_RESPONSE_ALL_FINISH, pages);
    QQuickItem *right = findItem(root(), "homeRight");
    QTRY_COMPARE(right->property("smsCount").toString(), QStringLiteral("读取失败"));
    QCOMPARE(right->property("callTime").toString(), QStringLiteral("2小时"));
    QQuickItem *strip = findItem(root(), "statusTip");
    QTRY_VERIFY(strip->isVisible());
    QCOMPARE(strip->property("tipshowtext").toString(), QStringLiteral("部分数据读取失败,请重新连接手机"));
    QCOMPARE(strip->property("isError").toBool(), true);
    shoot(QStringLiteral("home-4c-loads-failed.png"));
    QCOMPARE(homeState(), QStringLiteral("connected"));
}

void XvfbHomeScreensTest::failedAgentReturnsToConnectionChoice()
{
    MARLO::sendNotifyUI(false, CommandCode::INSTALL_ANDRIOD_APK_FINISHED, {QStringLiteral("memory not enough")});
    QTRY_COMPARE(root()->property("connectingTips").toString(), QStringLiteral("连接失败"));
    QQuickItem *strip = findItem(root(), "statusTip");
    QTRY_VERIFY(strip->isVisible());
    QCOMPARE(strip->property("tipshowtext").toString(), QStringLiteral("手机内存已满，无法安装守护！"));
    QCOMPARE(strip->property("isError").toBool(), true);
    shoot(QStringLiteral("home-5-agent-failed.png"));
    // One second later: the connection choice, the progress text back, the strip gone.
    QTRY_COMPARE_WITH_TIMEOUT(homeState(), QStringLiteral("noDevices"), 3000);
    QCOMPARE(root()->property("connectingTips").toString(), QStringLiteral("正在连接……"));
    QVERIFY(!strip->isVisible());
    QVERIFY(!findItem(root(), "connectSelect")->property("connectingShown").toBool());
}

void XvfbHomeScreensTest::usbDebuggingGuide()
{
    MARLO::sendNotifyUI(false, CommandCode::CHECK_USB_MODEL_OPEN, {});
    QTRY_COMPARE(homeState(), QStringLiteral("openDebug"));
    QQuickItem *opened = findItem(root(), "guideOpenedButton");
    QVERIFY(opened && opened->isVisible());
    shoot(QStringLiteral("home-6-usb-guide.png"));
    QSignalSpy fromUi(m_window, &MARLO::signalNotifyFromUi);
    click(opened);
    QCOMPARE(fromUi.count(), 1);
    QCOMPARE(fromUi.first().at(0).toLongLong(), qint64(CommandCode::USB_MODEL_OPEN_CLICKED));
    QCOMPARE(fromUi.first().at(1).toStringList(), QStringList{QStringLiteral("openusbmodel")});
    click(findItem(root(), "guideReturnButton"));
    QTRY_COMPARE(homeState(), QStringLiteral("noDevices"));
}

void XvfbHomeScreensTest::wlanHelpWindow()
{
    m_window->requestData(CommandCode::HOWTOGETWLANAPK_OPEN, {});
    QQuickView *view = m_window->popupView(MARLO::WlanHelpView);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTest::qWait(200);
    const QImage shot = view->grabWindow();
    QVERIFY(shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/home-7-wlan-help.png")));
    QQuickItem *qr = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("agentQr"));
    QVERIFY(qr && qr->isVisible());
    QCOMPARE(qr->width(), 136.0);
    m_window->requestData(CommandCode::HOWTOGETWLANAPK_HIDE, {});
    QTRY_VERIFY(!view->isVisible());

    // The progress pop-up shares the frame.
    m_window->responseNotifyUI(false, CommandCode::TRADE_VL_OPERATEPOPUPTIPS_SHOW, {});
    QQuickView *tips = m_window->popupView(MARLO::OperationTipView);
    QVERIFY(tips);
    QVERIFY(QTest::qWaitForWindowExposed(tips));
    QQuickItem *tipsRoot = tips->rootObject();
    tipsRoot->setProperty("strTitle", QStringLiteral("正在备份"));
    tipsRoot->setProperty("strTipText", QStringLiteral("正在备份联系人，请不要断开手机"));
    tipsRoot->setProperty("donePro", QStringLiteral("3"));
    tipsRoot->setProperty("totalPro", QStringLiteral("5"));
    QCOMPARE(tipsRoot->property("percent").toInt(), 60);
    QTest::qWait(200);
    QVERIFY(tips->grabWindow().save(QStringLiteral(MARLO_SCREENSHOT_DIR "/home-9-operation-tip.png")));
    m_window->responseNotifyUI(false, CommandCode::TRADE_VL_OPERATEPOPUPTIPS_CLOSE, {});
    QTRY_VERIFY(!tips->isVisible());
}

void XvfbHomeScreensTest::otherAreaWithoutPhone()
{
    QMetaObject::invokeMethod(root()->property("topMenu").value<QQuickItem *>(), "clickButton", Q_ARG(QVariant, 1));
    QQuickItem *center = findItem(root(), "centerContent");
    QTRY_COMPARE(center->property("currentIndex").toInt(), 1);
    shoot(QStringLiteral("home-8-contacts-without-phone.png"));
    QMetaObject::invokeMethod(root()->property("topMenu").value<QQuickItem *>(), "clickButton", Q_ARG(QVariant, 0));
    QTRY_COMPARE(center->property("currentIndex").toInt(), 0);
}

// A phone the adb client lists as unauthorized: listed with its state, the USB guide shown; the
// connect click waits for it, and it is connected once the PC is accepted on the phone.
void XvfbHomeScreensTest::unauthorizedPhoneShowsStateAndHint()
{
    const QString waiting = QStringLiteral("R58M123ABC");
    DeviceManager *manager = DeviceManager::instance();
    manager->setAdbPollInterval(50);
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({}))});
    m_env->usb().unplug(serial);
    QTRY_VERIFY(manager->isEmpty());
    QTRY_COMPARE(homeState(), QStringLiteral("noDevices"));

    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{waiting, "unauthorized"}}))});
    m_env->usb().plug(FakeUsbSource::phone(waiting));
    QQuickItem *select = findItem(root(), "connectSelect");
    QTRY_COMPARE(select->property("currentId").toString(), waiting);
    // The hint the screens have for it: the USB guide, which asks to accept this computer.
    QTRY_COMPARE(homeState(), QStringLiteral("openDebug"));
    shoot(QStringLiteral("home-10-unauthorized-guide.png"));
    click(findItem(root(), "guideReturnButton"));
    QTRY_COMPARE(homeState(), QStringLiteral("noDevices"));
    QQuickItem *label = findItem(root(), "phoneStateLabel");
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->property("text").toString(), QStringLiteral("未授权"));
    QCOMPARE(select->property("usbPhonesPresent").toBool(), true);
    shoot(QStringLiteral("home-11-unauthorized-listed.png"));

    // The connect click never leads to the driver search.
    QSignalSpy started(manager, &DeviceManager::signalStartAdbManager);
    click(findItem(root(), "usbConnectButton"));
    QTRY_COMPARE(homeState(), QStringLiteral("openDebug"));
    QVERIFY(root()->property("connectingTips").toString() != QStringLiteral("正在下载驱动……"));
    QVERIFY(manager->isFollowingAdb());
    QCOMPARE(started.count(), 0);

    // Accepted on the phone: the next reading of the adb list connects it.
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{waiting, "device"}}))});
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).toString(), waiting);
    QTRY_VERIFY(!label->isVisible());
    QTRY_VERIFY(!manager->isFollowingAdb());
}

// "返回连接界面" on a page without a phone while the home page waits for a driver: the connection
// panel comes back, ready for another try.
void XvfbHomeScreensTest::returnFromDriverWaitGoesBack()
{
    MARLO::sendNotifyUI(false, CommandCode::USB_DISCONECTED, {QString()});
    QTRY_COMPARE(homeState(), QStringLiteral("noDevices"));
    QQuickItem *select = findItem(root(), "connectSelect");
    select->setProperty("connectingShown", true);
    MARLO::sendNotifyUI(false, CommandCode::DOWNLOAD_ANDRIOD_DRIVER_START, {QString()});
    QTRY_COMPARE(root()->property("connectingTips").toString(), QStringLiteral("正在下载驱动……"));
    shoot(QStringLiteral("home-12-driver-wait.png"));

    QMetaObject::invokeMethod(root()->property("topMenu").value<QQuickItem *>(), "clickButton", Q_ARG(QVariant, 1));
    QQuickItem *center = findItem(root(), "centerContent");
    QTRY_COMPARE(center->property("currentIndex").toInt(), 1);
    QQuickItem *back = nullptr;
    for (QQuickItem *button : root()->findChildren<QQuickItem *>(QStringLiteral("unconnectBackButton"))) {
        if (button->isVisible())
            back = button;
    }
    QVERIFY(back);
    QSignalSpy fromUi(m_window, &MARLO::signalNotifyFromUi);
    QSignalSpy steps(DeviceManager::instance(), &DeviceManager::signalDriverStep);
    click(back);
    QTRY_COMPARE(center->property("currentIndex").toInt(), 0);
    QTRY_VERIFY(!select->property("connectingShown").toBool());
    QCOMPARE(homeState(), QStringLiteral("noDevices"));
    QCOMPARE(root()->property("connectingTips").toString(), QStringLiteral("正在连接……"));
    QVERIFY(findItem(root(), "usbConnectButton")->isVisible());
    // The device manager hears that nothing waits for the driver any more.
    bool reset = false;
    for (const QList<QVariant> &call : fromUi)
        reset = reset || call.at(0).toLongLong() == qint64(CommandCode::CHANGE_CONNECTTION_TYPE);
    QVERIFY(reset);
    QVERIFY(!steps.isEmpty() && steps.last().at(0).toString().isEmpty());
    shoot(QStringLiteral("home-13-back-to-connection.png"));
}

QTEST_MAIN(XvfbHomeScreensTest)
#include "xvfb_homescreens.moc"
