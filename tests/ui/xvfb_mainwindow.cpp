// The main window in a real X server: frameless, shaped by its background picture, centred, its
// QML rendered; maximise and restore follow the available screen and come back.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

// Starts the program once and runs each check against that single window, so state carries from
// one slot to the next. Qt Test calls the slots in declaration order: initTestCase waits until the
// window is exposed and its pages are made, and cleanupTestCase shuts the program down. The
// geometry and pixel checks expect the window at its opening size, so the maximise test has to end
// restored.
class XvfbMainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensFramelessShapedAndCentred();
    void rendersItsScreens();
    void maximisesAndRestores();
    void separateWindowsRender();

private:

    testsupport::AppFolder m_folder;
    MARLO *m_window = nullptr;
};

void XvfbMainWindowTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // Window shape and screen grabs are only meaningful from an X server; another platform plugin
    // would fail here first.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Set before startMarlo, so that start-up already sees the test's own folder.
    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_window->mainView());
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QVERIFY(m_window->trayIcon()->isVisible());
    else
        qInfo("no tray host under Xvfb: the tray icon is created but has nowhere to show");
}

void XvfbMainWindowTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

void XvfbMainWindowTest::opensFramelessShapedAndCentred()
{
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_window->size(), QSize(978, 686));
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Integer halves of the space left over: a 1280x1024 desktop gives (151, 169).
    QCOMPARE(m_window->pos(), QPoint((desktop.width() - 978) / 2, (desktop.height() - 686) / 2));

    const QRegion mask = m_window->mask();
    // Regions count from zero, so (977, 685) is the last pixel of 978x686. Containing (6, 0)
    // limits the corner cut on the top row to six pixels.
    QVERIFY(!mask.contains(QPoint(0, 0)));
    QVERIFY(!mask.contains(QPoint(977, 685)));
    QVERIFY(mask.contains(QPoint(489, 343)));
    QVERIFY(mask.contains(QPoint(6, 0)));
}

void XvfbMainWindowTest::rendersItsScreens()
{
    // What the X server shows: the shape cuts the corners, the QML paints the bars.
    QScreen *screen = QGuiApplication::primaryScreen();
    // Declared outside the wait because each poll grabs again into it; the checks below then read
    // the very image that passed.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = screen->grabWindow(0, m_window->x(), m_window->y(), 978, 686).toImage(),
         testsupport::distinctColours(shot, shot.rect()) > 40),
        10000);
    // QImage::save makes no directories. separateWindowsRender saves into this one too.
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    QVERIFY(shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/marlo-main-window.png")));

    const QColor topBar = shot.pixelColor(489, 89);                              // above the task list's header
    // Comparing channels rejects greys and white, whose red and blue are about equal: red 32 with
    // blue 160 passes.
    QVERIFY2(topBar.blue() > topBar.red() + 40, qPrintable(topBar.name()));   // the blue top bar
    const QColor page = shot.pixelColor(600, 620);
    QVERIFY2(page.lightness() > 200, qPrintable(page.name()));                  // the light page
    const QColor corner = shot.pixelColor(0, 0);
    QVERIFY2(corner.lightness() < 40, qPrintable(corner.name()));               // the root window shows through
    QVERIFY(testsupport::distinctColours(shot, QRect(0, 0, 978, 126)) > 20);                  // logo, title, buttons
}

void XvfbMainWindowTest::maximisesAndRestores()
{
    QQuickItem *root = m_window->mainView()->rootObject();
    QVERIFY(root);
    const QPoint before = m_window->pos();
    // Created before the first call, so that both notices are caught.
    QSignalSpy notices(m_window, &MARLO::signalNotifyUI);

    // The same call both maximises and restores, depending on the window's current state.
    m_window->responseNotifyUI(false, 3, {});
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The X server applies geometry asynchronously, hence the retry; the plain compares after it
    // rely on the resize having arrived.
    QTRY_COMPARE(m_window->geometry(), available);
    QCOMPARE(m_window->mask(), QRegion(0, 0, available.width(), available.height()));
    QCOMPARE(m_window->mainView()->geometry(), QRect(QPoint(0, 0), available.size()));
    QCOMPARE(root->property("isRoundShow").toBool(), false);

    m_window->responseNotifyUI(false, 3, {});
    QTRY_COMPARE(m_window->pos(), before);
    QTRY_COMPARE(m_window->size(), QSize(978, 686));
    QCOMPARE(m_window->mask(), MARLO::normalMask());
    QCOMPARE(m_window->mainView()->size(), QSize(978, 686));
    QCOMPARE(root->property("isRoundShow").toBool(), true);

    QCOMPARE(notices.size(), 2);
    // The third signal argument carries the new state: "1" once maximised, "0" once restored.
    QCOMPARE(notices.at(0).at(2).toStringList(), QStringList{"1"});
    QCOMPARE(notices.at(1).at(2).toStringList(), QStringList{"0"});
}

void XvfbMainWindowTest::separateWindowsRender()
{
    m_window->requestData(40035, {});                 // settings
    m_window->slotOpenCloseView();                    // close prompt
    for (MARLO::PopupView which : {MARLO::SettingsView, MARLO::ClosePromptView}) {
        QQuickView *view = m_window->popupView(which);
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QImage shot = view->grabWindow();
        // The grab is in device pixels: a 400x300 view at ratio 2 yields 800x600.
        QCOMPARE(shot.size(), view->size() * view->devicePixelRatio());
        QVERIFY(testsupport::distinctColours(shot, shot.rect()) > 20);
        QVERIFY(shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/marlo-popup-%1.png").arg(int(which))));
        view->hide();
    }
}

QTEST_MAIN(XvfbMainWindowTest)
#include "xvfb_mainwindow.moc"
