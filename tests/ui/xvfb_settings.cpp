// The settings window and the close prompt in real windows, and the driver step of a phone this
// user may not open: the fake USB source and the fake adb client list it "no permissions", the
// connect click ends on the home page's error state naming the udev rule.
#include "app/apkfileassociations.h"
#include "app/appstartup.h"
#include "app/desktopintegration.h"
#include "app/marlo.h"
#include "app/operationtipbox.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/phonetestenv.h"
#include "widgets/ibutton.h"
#include "testsupport.h"
#include "xvfbtestsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

// The fake USB source and the fake adb list are both given this serial, so they describe one
// phone; the connect request passes it too.
const QString serial = QStringLiteral("0A1B2C3D4E");

// Searches the whole tree of QObject children by objectName and gives null when nothing matches.
// Rows made by a Repeater are not reached this way, which is why the settings rows go through
// itemsNamed instead.
QQuickItem *findItem(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QLatin1String(name));
}

} // namespace

// QtTest runs the private slots in the order they are declared, all on the one window made in
// initTestCase. Each test that opens a pop-up hides it again before it ends, while the phone
// plugged in by phoneWithoutAccess stays plugged in for the test after it.
class XvfbSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void settingsWindow();
    void restoredDefaultsShowOneChoicePerRow();
    void closePrompt();
    void phoneWithoutAccess();
    void associationQuestion();

private:
    QImage shootView(QQuickView *view, const QString &name);
    QQuickItem *root() const { return m_window->mainView()->rootObject(); }

    // Null until initTestCase makes it. It is declared before m_proc, so m_proc is destroyed
    // first, while the USB source it was attached to still exists.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    // The code and arguments of each request the device manager sends out, in order;
    // phoneWithoutAccess expects it to be empty.
    QList<QPair<int, QStringList>> m_webRequests;
};

QImage XvfbSettingsTest::shootView(QQuickView *view, const QString &name)
{
    QTest::qWait(600);   // the folder page fades in over 500 ms
    // Renders the view's own scene, so another window lying over it does not show in the picture.
    const QImage shot = view->grabWindow();
    // QImage::save makes no folders, so the directory has to exist before it.
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name);
    return shot;
}

void XvfbSettingsTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // A run on another platform plugin stops here: when initTestCase fails, QtTest skips the test
    // slots and goes on to cleanupTestCase.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Made before the steps that draw on it: the USB source for m_proc and the home folder for the
    // application folder.
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    m_proc.attach(&m_env->usb());
    // The device manager and the driver step in the window, as start-up wires them.
    shellSeams().connectDeviceManager = [this](MARLO *window) {
        DeviceManager *manager = DeviceManager::instance();
        // A USB change travels from the fake source through m_proc to the manager, and the
        // window's requests reach the same manager through the next connection.
        connect(&m_proc, &WinMessageProc::signalDevicInterfaceChanged, manager, &DeviceManager::slotDeviceChanged);
        connect(window, &MARLO::signalNotifyFromUi, manager, &DeviceManager::slotNotifyFromUi);
        connect(manager, &DeviceManager::signalRequestData, this,
                [this](int code, const QStringList &data) { m_webRequests << qMakePair(code, data); });
        connectDriverManager(window);
    };
    shellSeams().webRequests = nullptr;
    // The folder and the seams are set before startMarlo, so that start-up already finds them.
    MARLO::setApplicationFolder(m_env->home());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
}

void XvfbSettingsTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

void XvfbSettingsTest::settingsWindow()
{
    // The view is fetched right after the request with no wait between, so the request has to make
    // it before returning.
    m_window->requestData(CommandCode::USER_SETTING, {});
    QQuickView *view = m_window->popupView(MARLO::SettingsView);
    QVERIFY(view && QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->size(), QSize(570, 355));
    QObject *settings = view->rootObject();
    const QImage system = shootView(view, QStringLiteral("settings-1-system.png"));
    QVERIFY2(testsupport::distinctColours(system) > 20, "the system page is drawn");

    // A QML function with untyped parameters takes QVariant in the meta-object, so the page name
    // is wrapped; a bare QString argument would not match.
    QMetaObject::invokeMethod(settings, "vlCurrentPage", Q_ARG(QVariant, QStringLiteral("pathSetting")));
    QVERIFY(settings->findChild<QQuickItem *>(QStringLiteral("folderPage"))->isVisible());
    shootView(view, QStringLiteral("settings-2-folders.png"));
    QMetaObject::invokeMethod(settings, "vlCurrentPage", Q_ARG(QVariant, QStringLiteral("mention")));
    QVERIFY(settings->findChild<QQuickItem *>(QStringLiteral("mentionPage"))->isVisible());
    shootView(view, QStringLiteral("settings-3-confirmations.png"));

    // A click on the cancel button hides the window; nothing is stored.
    QQuickItem *cancel = settings->findChild<QQuickItem *>(QStringLiteral("cancelButton"));
    QVERIFY(cancel);
    // In a QQuickView scene coordinates are window coordinates, which is what mouseClick expects.
    const QPointF centre = cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(!view->isVisible());
}

// Clicked away from their defaults, then "恢复默认设置": each row shows its default alone, and a
// further click still moves the choice.
void XvfbSettingsTest::restoredDefaultsShowOneChoicePerRow()
{
    m_window->requestData(CommandCode::USER_SETTING, {});
    QQuickView *view = m_window->popupView(MARLO::SettingsView);
    QVERIFY(view && QTest::qWaitForWindowExposed(view));
    QQuickItem *settings = view->rootObject();
    // A Repeater's rows are found in the visual tree.
    const auto item = [settings](const QString &name) {
        const QList<QQuickItem *> found = testsupport::itemsNamed(settings, name);
        // QVERIFY returns without a value, which a lambda that returns an item cannot do, so a
        // missing or doubled name ends the program here.
        if (found.size() != 1)
            qFatal("%d items %s", int(found.size()), qPrintable(name));
        return found.first();
    };
    const auto click = [view, item](const QString &name) {
        QQuickItem *target = item(name);
        // A failed check leaves only this lambda: the failure is recorded and the calling test
        // goes on to its next line.
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };
    const auto selected = [item](const QString &name) { return item(name)->property("selected").toBool(); };

    click(QStringLiteral("pageButton_system"));
    QTRY_VERIFY(item(QStringLiteral("systemPage"))->isVisible());
    // The defaults, as checked after the restore, are installPlace_2 and minimiseChoice, so these
    // two clicks move both choices away from them.
    click(QStringLiteral("installPlace_0"));
    click(QStringLiteral("quitChoice"));
    QVERIFY(selected(QStringLiteral("installPlace_0")) && !selected(QStringLiteral("installPlace_2")));
    QVERIFY(selected(QStringLiteral("quitChoice")) && !selected(QStringLiteral("minimiseChoice")));
    click(QStringLiteral("pageButton_mention"));
    QTRY_VERIFY(item(QStringLiteral("mentionPage"))->isVisible());
    // The first, one inner and the last of the seven rows are changed; the other four already
    // stand at their default when the restore comes.
    for (int row : {0, 2, 6})
        click(QStringLiteral("askNot_%1").arg(row));
    QVERIFY(selected(QStringLiteral("askNot_2")) && !selected(QStringLiteral("askFirst_2")));

    // Clicked on the confirmations page, yet it must reset the system page too, which is checked
    // after switching back.
    click(QStringLiteral("restoreButton"));
    for (int row = 0; row < 7; ++row) {
        // Both halves of a row are checked, since a row with both choices lit would pass the first
        // check alone.
        QVERIFY2(selected(QStringLiteral("askFirst_%1").arg(row)), qPrintable(QString::number(row)));
        QVERIFY2(!selected(QStringLiteral("askNot_%1").arg(row)), qPrintable(QString::number(row)));
    }
    shootView(view, QStringLiteral("settings-3b-restored.png"));
    click(QStringLiteral("askNot_2"));
    QVERIFY(selected(QStringLiteral("askNot_2")) && !selected(QStringLiteral("askFirst_2")));
    click(QStringLiteral("pageButton_system"));
    QTRY_VERIFY(item(QStringLiteral("systemPage"))->isVisible());
    QVERIFY(!selected(QStringLiteral("installPlace_0")) && selected(QStringLiteral("installPlace_2")));
    QVERIFY(!selected(QStringLiteral("quitChoice")) && selected(QStringLiteral("minimiseChoice")));

    click(QStringLiteral("cancelButton"));
    QTRY_VERIFY(!view->isVisible());
}

void XvfbSettingsTest::closePrompt()
{
    m_window->responseNotifyUI(false, CommandCode::WIDGET_CLOSE, {});
    QQuickView *prompt = m_window->popupView(MARLO::ClosePromptView);
    QVERIFY(prompt && QTest::qWaitForWindowExposed(prompt));
    QCOMPARE(prompt->size(), QSize(354, 214));
    const QImage shot = shootView(prompt, QStringLiteral("settings-4-close-prompt.png"));
    QVERIFY2(testsupport::distinctColours(shot) > 20, "the close prompt is drawn");
    // The settings window has an item of the same name, so the search starts at the prompt's own
    // root.
    QQuickItem *cancel = prompt->rootObject()->findChild<QQuickItem *>(QStringLiteral("cancelButton"));
    const QPointF centre = cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2));
    QTest::mouseClick(prompt, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(!prompt->isVisible());
}

void XvfbSettingsTest::phoneWithoutAccess()
{
    const QString noPermissions = QStringLiteral("no permissions (missing udev rules? user is in the plugdev group)");
    // Set before the phone is plugged in, so that the first listing after the USB event already
    // reports the missing permission.
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, noPermissions}}))});
    // The last argument is false while the user has no access to the phone; the change event
    // further down sends the same serial with true.
    m_env->usb().plug(FakeUsbSource::phone(serial, true, false));
    QTRY_VERIFY(!DeviceManager::instance()->isEmpty());
    // Calls made while the phone was being detected are dropped, so the loop below judges only
    // what follows the connect request.
    m_env->adb().clearCalls();
    QSignalSpy notes(m_window, &MARLO::signalNotifyUI);

    // The notes are read straight after this with no wait, so the first two have to be emitted
    // before the request returns.
    m_window->requestData(CommandCode::OPEN_USB_CONNECTTION, {serial});
    QStringList codes;
    for (const QList<QVariant> &note : notes)
        codes << note.at(1).toString();
    // In each note argument 1 is the command code and argument 2 its data. Only the first two are
    // compared, so later ones do not matter.
    QCOMPARE(codes.mid(0, 2), (QStringList{"100001", "100008"}));
    // The vendor id given here is the one the page must show: "18d1" in the second note becomes
    // ATTR{idVendor}=="18d1" in the rule checked below.
    QCOMPARE(notes.at(1).at(2).toStringList(), (QStringList{"noPermissions", "18d1"}));
    QQuickItem *home = findItem(root(), "homeUi");
    QTRY_COMPARE(home->property("state").toString(), QStringLiteral("installError"));
    QQuickItem *tip = findItem(root(), "initTip");
    QVERIFY(tip && tip->isVisible());
    const QString lines = tip->property("troubleLines").toStringList().join(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"18d1\", TAG+=\"uaccess\"")),
             qPrintable(lines));
    QTest::qWait(400);
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs a rectangle of the screen itself, so the picture shows what the X server
    // really displays there, including anything on top.
    const QImage shot =
        screen->grabWindow(0, m_window->x(), m_window->y(), m_window->width(), m_window->height()).toImage();
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/settings-5-phone-without-access.png"));
    QVERIFY(testsupport::distinctColours(shot) > 20);
    // Nothing was asked of the web, and the adb client only listed the phones.
    QVERIFY(m_webRequests.isEmpty());
    // A call with other arguments fails the test; no call at all passes.
    for (const QStringList &call : m_env->adb().calls())
        QCOMPARE(call, QStringList{"devices"});

    // udev grants the access and adb lists the phone ready: the agent's set-up begins.
    QSignalSpy started(DeviceManager::instance(), &DeviceManager::signalStartAdbManager);
    // The new answer is in place before the USB change is sent, so a listing prompted by that
    // event reads "device" and not the old state.
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "device"}}))});
    // Emptied so that first() below is the first note after access is granted.
    notes.clear();
    m_env->usb().change(FakeUsbSource::phone(serial, true, true));
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(notes.first().at(1).toInt(), int(CommandCode::INSTALL_ANDRIOD_DRIVER_FINISHED));
}

// The start-up question: shown above the window; "确定" associates .apk files with vlApkTool (in the
// test's own XDG folders).
void XvfbSettingsTest::associationQuestion()
{
    installDesktopSeams();
    // Without this the check after the click would prove nothing, as the association might have
    // been there from the start.
    QVERIFY(!isApkAssociated(QLatin1String(apkProgId)));
    shellSeams().showConfirmationBox(QString(), QString(), 90020);
    OperationTipBox *box = m_window->operationTipBox();
    QTRY_VERIFY(box->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QTest::qWait(200);
    QScreen *screen = QGuiApplication::primaryScreen();
    // frameGeometry is in screen coordinates and includes the window frame, which fits the screen
    // grab below.
    const QRect area = box->frameGeometry();
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/settings-6-association-question.png"));
    QVERIFY(testsupport::distinctColours(shot) > 20);
    // The button's signal is emitted directly, so the answer does not depend on where the box lies
    // on the screen.
    emit box->okButton()->ireleased();
    QTRY_VERIFY(!box->isVisible());
    QVERIFY(isApkAssociated(QLatin1String(apkProgId)));
    QCOMPARE(settingValues().associations, QStringLiteral("0"));
    ApkFileAssociations().slotCleanFileAssociations();
}

QTEST_MAIN(XvfbSettingsTest)
#include "xvfb_settings.moc"
