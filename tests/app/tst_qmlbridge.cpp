// The QML bridge: DataInterface (DataPool) and QWheelArea (MyWheelArea).
#include "app/appstartup.h"
#include "app/datainterface.h"
#include "app/marlo.h"
#include "app/qmltypes.h"
#include "app/qwheelarea.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "platform/desktopopen.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// Calls the C++ side of the QML screens directly and checks its signals, pictures and files. The
// program's one window is made in initTestCase and shut down in cleanupTestCase, while the tests
// make their own DataInterface and QWheelArea objects. What reaches outside is replaced: folders
// to open are collected in m_opened, and file names come from a chooser the test installs. The
// current phone, that chooser and m_opened outlast a single test, so cleanup resets them and the
// tests do not depend on each other through them.
class QmlBridgeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void wheelSteps_data();
    void wheelSteps();
    void wheelEventsPickTheirDirection();
    void scrollSpeedSignalsOnlyOnChange();

    void everyDataPoolGetsEveryNotificationInOrder();
    void requestReachesTheDispatcherUnchanged();

    void screenshotScaling_data();
    void screenshotScaling();
    void saveScreenNeedsAPhoneAndAName();
    void screenshotFileName_data();
    void screenshotFileName();
    void saveAfterAFailedCaptureWritesTheDefaultPicture();
    void housingFramesThePicture();
    void clipboardGetsTheFixedSize();
    void openScreenshotFolder_data();
    void openScreenshotFolder();
    void changeCursor();

private:
    QString writePicture(int width, int height);

    testsupport::AppFolder m_folder;
    // Holds the source pictures and the saved screenshots. QTemporaryDir removes the folder
    // together with the test object.
    QTemporaryDir m_work;
    QList<QUrl> m_opened;
};

void QmlBridgeTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // QML can use these types only once they are registered, so this comes before the window with
    // its views is made.
    registerMarloQmlTypes();
    // Set before the first instance() call, so that the window starts with the temporary folder.
    MARLO::setApplicationFolder(m_folder.path());
    MARLO::instance();
    // Notes the URL and reports success, so that no file manager opens during the tests.
    setLocalPathOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

// The window goes as the program lets it go, with its views and their QML engines.
void QmlBridgeTest::cleanupTestCase()
{
    // The empty list is part of the check: a shutdown that names anything fails here.
    QCOMPARE(shutDownMarlo(), QStringList());
    QVERIFY(!MARLO::existingInstance());
}

// Qt Test calls this after each test and, in those with a data function, after each row. That is
// why openScreenshotFolder can expect exactly one URL in m_opened.
void QmlBridgeTest::cleanup()
{
    setCurrentDevice(CurrentDevice());
    // The choosers hold references to a test's local variables, so they must go before another
    // test could call them.
    DataInterface::setSaveNameChooser({});
    m_opened.clear();
}

QString QmlBridgeTest::writePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = m_work.filePath(QStringLiteral("shot_%1x%2.png").arg(width).arg(height));
    picture.save(path);
    return path;
}

// The vertical step is delta x speed / 15, and the new value is start minus step, kept within the
// range. stepDelta is what verticalDelta() reads back, and valueChanges counts the value signals.
void QmlBridgeTest::wheelSteps_data()
{
    QTest::addColumn<qreal>("minimum");
    QTest::addColumn<qreal>("maximum");
    QTest::addColumn<qreal>("start");
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<qreal>("delta");
    QTest::addColumn<qreal>("value");
    QTest::addColumn<qreal>("stepDelta");
    QTest::addColumn<int>("valueChanges");
    // One notch down (delta -120) scrolls forward by 8 x speed.
    QTest::newRow("notch down") << 0.0 << 1000.0 << 100.0 << 1.0 << -120.0 << 108.0 << -8.0 << 1;
    // 120 x 7 / 15 = 56, and 100 - 56 = 44. Reading the delta back gives the step 56, not the 120
    // that was set.
    QTest::newRow("notch up, speed 7") << 0.0 << 1000.0 << 100.0 << 7.0 << 120.0 << 44.0 << 56.0 << 1;
    // 100 + 56 = 156 is cut back to 100, where it started, so no value signal is due.
    QTest::newRow("past the maximum stays there") << 0.0 << 100.0 << 100.0 << 7.0 << -120.0 << 100.0 << -56.0 << 0;
    // 90 + 56 = 146 is cut to 100. The value did move, by 10, so there is one signal, while the
    // delta still reads the full -56.
    QTest::newRow("clamped to the maximum") << 0.0 << 100.0 << 90.0 << 7.0 << -120.0 << 100.0 << -56.0 << 1;
    QTest::newRow("ranges at zero") << 0.0 << 0.0 << 0.0 << 1.0 << 120.0 << 0.0 << 8.0 << 0;
    // 50 - 8 = 42 lies above the maximum 10 and below the minimum 50. The minimum decides, and the
    // value stays at 50.
    QTest::newRow("minimum above maximum wins") << 50.0 << 10.0 << 50.0 << 1.0 << 120.0 << 50.0 << 8.0 << 0;
}

void QmlBridgeTest::wheelSteps()
{
    QFETCH(qreal, minimum);
    QFETCH(qreal, maximum);
    QFETCH(qreal, start);
    QFETCH(qreal, speed);
    QFETCH(qreal, delta);
    QFETCH(qreal, value);
    QFETCH(qreal, stepDelta);
    QFETCH(int, valueChanges);

    // Each row runs once per direction with a new area, so nothing carries over from one to the
    // other.
    for (bool vertical : {true, false}) {
        QWheelArea area;
        QSignalSpy valueSpy(&area, vertical ? &QWheelArea::verticalValueChanged : &QWheelArea::horizontalValueChanged);
        QSignalSpy movedSpy(&area, vertical ? &QWheelArea::verticalWheelMoved : &QWheelArea::horizontalWheelMoved);
        if (vertical) {
            area.setVerticalMinimumValue(minimum);
            area.setVerticalMaximumValue(maximum);
            area.setVerticalValue(start);
            area.setScrollSpeed(speed);
        } else {
            area.setHorizontalMinimumValue(minimum);
            area.setHorizontalMaximumValue(maximum);
            area.setHorizontalValue(start);
            area.setScrollSpeed(speed);
        }
        // Drops the value signals from setting up the range and start. movedSpy is not cleared, so
        // the single move expected below also shows that the set-up counts as no wheel move.
        valueSpy.clear();
        if (vertical) {
            area.setVerticalDelta(delta);
            QCOMPARE(area.verticalValue(), value);
            QCOMPARE(area.verticalDelta(), stepDelta);
        } else {
            // Horizontal steps ignore the scroll speed.
            area.setHorizontalDelta(delta);
            // With delta 120 and speed 7 the step is 8, not 56, so a start of 100 goes to 92.
            const qreal plainDelta = delta / 15;
            QCOMPARE(area.horizontalDelta(), plainDelta);
            QCOMPARE(area.horizontalValue(), QWheelArea::clamp(start - plainDelta, minimum, maximum));
        }
        // The move is signalled once even when the value is stuck at the end of its range.
        QCOMPARE(movedSpy.size(), 1);
        // The valueChanges column is worked out with the scroll speed, so it fits the vertical
        // direction only.
        if (vertical)
            QCOMPARE(valueSpy.size(), valueChanges);
    }
}

void QmlBridgeTest::wheelEventsPickTheirDirection()
{
    QQuickWindow window;
    window.resize(200, 200);
    // The area is a child of the window's content and fills it, so an event at (100, 100) lands on
    // it.
    QWheelArea area(window.contentItem());
    area.setSize(QSizeF(200, 200));
    area.setVerticalMaximumValue(1000);
    area.setHorizontalMaximumValue(1000);
    area.setVerticalValue(500);
    area.setHorizontalValue(500);
    area.setScrollSpeed(7);
    window.show();
    // The window has to be on screen before wheel events are sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy vertical(&area, &QWheelArea::verticalWheelMoved);
    QSignalSpy horizontal(&area, &QWheelArea::horizontalWheelMoved);

    const QPointF at(100, 100);
    // The angle (0, -120) is one notch down. At speed 7 the value goes from 500 to 500 + 56 = 556.
    QWheelEvent down(at, window.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&window, &down);
    QCOMPARE(vertical.size(), 1);
    QCOMPARE(area.verticalValue(), 556.0);

    QWheelEvent sideways(at, window.mapToGlobal(at.toPoint()), QPoint(), QPoint(120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&window, &sideways);
    QCOMPARE(horizontal.size(), 1);
    // A notch of 120 sideways takes away 120 / 15 = 8, whatever the speed: 500 - 8 = 492.
    QCOMPARE(area.horizontalValue(), 492.0);
    // Still the one move from before: a sideways event must not count as a vertical one.
    QCOMPARE(vertical.size(), 1);
}

void QmlBridgeTest::scrollSpeedSignalsOnlyOnChange()
{
    QWheelArea area;
    QSignalSpy spy(&area, &QWheelArea::scrollSpeedChanged);
    // A new area already has speed 1, so setting it again is no change.
    area.setScrollSpeed(1.0);
    QCOMPARE(spy.size(), 0);
    area.setScrollSpeed(7.0);
    area.setScrollSpeed(7.0);
    QCOMPARE(spy.size(), 1);
}

namespace {
// Sends 50 notifications from a thread of its own, with codes 1000 to 1049. Those with i divisible
// by 3 go out as responses, 17 in all, and the other 33 as notices, so the two kinds are mixed.
class Notifier : public QThread
{
public:
    void run() override
    {
        for (int i = 0; i < 50; ++i) {
            if (i % 3 == 0)
                MARLO::sendResponseDataReady(false, 1000 + i, {QString::number(i)});
            else
                MARLO::sendNotifyUI(i % 2 == 0, 1000 + i, {QString::number(i)});
        }
    }
};
} // namespace

void QmlBridgeTest::everyDataPoolGetsEveryNotificationInOrder()
{
    DataInterface first;
    DataInterface second;
    QList<int> firstOrder;
    QList<int> secondOrder;
    for (auto pair : {qMakePair(&first, &firstOrder), qMakePair(&second, &secondOrder)}) {
        QList<int> *order = pair.second;
        // Both signals write to the same list, the code first and then the number sent with it.
        // One comparison therefore covers order, kind and data.
        connect(pair.first, &DataInterface::signalNotifyUI, this,
                [order](bool, int code, QStringList data) { *order << code << data.value(0).toInt(); });
        // Responses are noted with a minus sign to tell them from notices.
        connect(pair.first, &DataInterface::signalResponseDataReady, this,
                [order](bool, int code, QStringList data) { *order << -code << data.value(0).toInt(); });
    }

    Notifier thread;
    thread.start();
    // Waiting here runs no event loop. What was queued for this thread is delivered during the
    // QTRY below.
    QVERIFY(thread.wait(5000));
    // 50 notifications with two numbers each make 100 entries.
    QTRY_COMPARE(firstOrder.size(), 100);
    QList<int> expected;
    // Starts -1000, 0, 1001, 1, 1002, 2, -1003, 3.
    for (int i = 0; i < 50; ++i)
        expected << (i % 3 == 0 ? -(1000 + i) : 1000 + i) << i;
    QCOMPARE(firstOrder, expected);
    QCOMPARE(secondOrder, expected);
}

void QmlBridgeTest::requestReachesTheDispatcherUnchanged()
{
    // 60051 hands its arguments on as the contact editor's data (90017), then makes the editor.
    DataInterface pool;
    QSignalSpy notes(&pool, &DataInterface::signalNotifyUI);
    // The empty string and the comma would show it if the arguments were joined and split again on
    // the way.
    const QStringList args{QStringLiteral("12"), QStringLiteral("张三"), QString(), QStringLiteral("a,b")};
    pool.slotRequestData(CommandCode::TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, args);
    // Checked straight after the call, so the note has to arrive before slotRequestData returns.
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).at(0).toBool(), true);
    QCOMPARE(notes.at(0).at(1).toInt(), int(CommandCode::MENTIONS_UI_SENDDATATO_EDITCONTACTINFO));
    QCOMPARE(notes.at(0).at(2).toStringList(), args);
    QQuickView *editor = MARLO::instance()->popupView(MARLO::ContactEditorView);
    QVERIFY(editor && editor->rootObject());
    // The request makes the editor and loads its page but must leave it hidden.
    QVERIFY(!editor->isVisible());
}

// For a 480 x 800 picture: the file is a plain fraction of it, the clipboard picture has a fixed
// size in modes 2 and 3. An empty QSize stands for no picture at all.
void QmlBridgeTest::screenshotScaling_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("file");
    QTest::addColumn<QSize>("clipboard");
    QTest::newRow("full size") << 1 << QSize(480, 800) << QSize(480, 800);
    QTest::newRow("half vs 320x480") << 2 << QSize(240, 400) << QSize(320, 480);
    QTest::newRow("quarter vs 240x320") << 3 << QSize(120, 200) << QSize(240, 320);
    QTest::newRow("mode 0 does nothing") << 0 << QSize() << QSize();
    QTest::newRow("mode 4 does nothing") << 4 << QSize() << QSize();
}

void QmlBridgeTest::screenshotScaling()
{
    QFETCH(int, mode);
    QFETCH(QSize, file);
    QFETCH(QSize, clipboard);
    QImage picture(480, 800, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage forFile = DataInterface::scaledForFile(picture, mode);
    const QImage forClipboard = DataInterface::scaledForClipboard(picture, mode);
    // A null QImage reports 0 x 0 while QSize() is -1 x -1, so null pictures are mapped by hand.
    QCOMPARE(forFile.isNull() ? QSize() : forFile.size(), file);
    QCOMPARE(forClipboard.isNull() ? QSize() : forClipboard.size(), clipboard);
}

void QmlBridgeTest::saveScreenNeedsAPhoneAndAName()
{
    const QString source = QStringLiteral("file://") + writePicture(480, 800);
    DataInterface pool;
    QStringList asked;
    QString answer;
    // The answer is held by reference, so the test can change it between saves. While it is empty
    // the chooser acts like a cancelled dialog. Each call adds two entries to asked, the caption
    // and then the proposed name.
    DataInterface::setSaveNameChooser([&](const QString &caption, const QString &proposed, const QString &) {
        asked << caption << proposed;
        return answer;
    });

    pool.slotSaveScreen(source);  // no phone selected
    QVERIFY(asked.isEmpty());

    CurrentDevice device;
    device.selected = true;
    device.info.model = QStringLiteral("MI 2S");
    setCurrentDevice(device);
    // A size mode outside 1 to 3 must stop the save before the user is asked for a name.
    pool.slotSetScreenShotSize(4);
    pool.slotSaveScreen(source);  // a size mode that ends the operation
    QVERIFY(asked.isEmpty());

    pool.slotSetScreenShotSize(2);
    pool.slotSaveScreen(source);  // cancelled
    QCOMPARE(asked.value(0), QStringLiteral("保存青梧手机截图"));
    // Proposed in the last screenshot folder, as a PNG file.
    const QString prefix = pool.lastScreenshotFolder() + QStringLiteral("/青梧手机助手_MI 2S_");
    QVERIFY2(asked.value(1).startsWith(prefix), qPrintable(asked.value(1)));
    QVERIFY(asked.value(1).endsWith(QStringLiteral(".png")));
    // Between the prefix and the four characters of ".png" the proposed name has 14 more.
    QCOMPARE(asked.value(1).size(), prefix.size() + 14 + 4);
    const QString before = pool.lastScreenshotFolder();

    // Made beforehand, because saving an image does not create missing folders.
    QDir(m_work.path()).mkpath(QStringLiteral("chosen"));
    answer = m_work.filePath(QStringLiteral("chosen/shot.png"));
    pool.slotSaveScreen(source);
    // Mode 2 is still set from the cancelled try, so 480 x 800 is saved at half size.
    QCOMPARE(QImage(answer).size(), QSize(240, 400));
    // A finished save makes the chosen file's folder the one proposed next time.
    QCOMPARE(pool.lastScreenshotFolder(), m_work.filePath(QStringLiteral("chosen")));
    QVERIFY(before != pool.lastScreenshotFolder());
}

void QmlBridgeTest::screenshotFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "/home/u/shot" << "/home/u/shot.png";
    QTest::newRow("png") << "/home/u/shot.png" << "/home/u/shot.png";
    QTest::newRow("capital PNG") << "/home/u/shot.PNG" << "/home/u/shot.PNG";
    // A suffix of a format that can be written is kept; otherwise ".png" is added.
    QTest::newRow("another format it writes") << "/home/u/shot.jpg" << "/home/u/shot.jpg";
    // The suffix is added and not swapped, so the "v2" of the chosen name survives.
    QTest::newRow("a dot that is no format") << "/home/u/shot.v2" << "/home/u/shot.v2.png";
    // Only a dot in the file's own name counts, not one in its folder.
    QTest::newRow("a dotted folder") << "/home/u/my.pictures/shot" << "/home/u/my.pictures/shot.png";
}

void QmlBridgeTest::screenshotFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(DataInterface::screenshotFileName(chosen), written);
}

void QmlBridgeTest::saveAfterAFailedCaptureWritesTheDefaultPicture()
{
    // The panel then holds the default picture's "qrc:/" URL.
    DataInterface pool;
    CurrentDevice device;
    device.selected = true;
    device.info.model = QStringLiteral("MI 2S");
    setCurrentDevice(device);
    const QString answer = m_work.filePath(QStringLiteral("default.png"));
    DataInterface::setSaveNameChooser([&](const QString &, const QString &, const QString &) { return answer; });
    pool.slotSetScreenShotSize(1);
    pool.slotSaveScreen(QStringLiteral("qrc:/Image/home/home_phone_def.png"));
    const QImage saved(answer);
    // Checked first, since two pictures that both failed to load would agree in size. QImage reads
    // the resource by its ":/" path, while the slot gets the same picture as a "qrc:/" URL.
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), QImage(QStringLiteral(":/Image/home/home_phone_def.png")).size());
}

void QmlBridgeTest::housingFramesThePicture()
{
    QImage screen(240, 400, QImage::Format_RGB32);
    screen.fill(Qt::green);
    const QImage framed = DataInterface::composeWithHousing(screen);
    QVERIFY(framed.width() > screen.width() && framed.height() > screen.height());
    // The middle of the framed picture still shows the screen, while a point 5 pixels below the
    // top edge belongs to the frame.
    QCOMPARE(framed.pixelColor(framed.width() / 2, framed.height() / 2), QColor(Qt::green));
    QVERIFY(framed.pixelColor(framed.width() / 2, 5) != QColor(Qt::green));
}

void QmlBridgeTest::clipboardGetsTheFixedSize()
{
    DataInterface pool;
    pool.slotSetScreenShotSize(3);
    pool.slotSaveToClipboard(QStringLiteral("file://") + writePicture(480, 800));  // no phone needed
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(240, 320));
}

void QmlBridgeTest::openScreenshotFolder_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("folder");
    // Read here and not in a constant, because the paths are known only after initTestCase has set
    // the application folder.
    const QString configured = sysInfoPaths().screenshotDir;
    QTest::newRow("fresh instance: the configured folder") << 1 << configured;
    QTest::newRow("the setting (-1: the configured folder)") << 2 << configured;
    QTest::newRow("anything else: the home folder") << 7 << QDir::homePath();
}

void QmlBridgeTest::openScreenshotFolder()
{
    QFETCH(int, which);
    QFETCH(QString, folder);
    // A new pool for each row: the folder chosen in saveScreenNeedsAPhoneAndAName belonged to
    // another object and does not show here.
    DataInterface pool;
    pool.slotOpenFileScreenShot(which);
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

void QmlBridgeTest::changeCursor()
{
    DataInterface pool;
    MARLO *window = MARLO::instance();
    pool.slotChangeCursor(1);
    QCOMPARE(window->cursor().shape(), Qt::PointingHandCursor);
    // 5 stands for no cursor, so the hand set just before must stay.
    pool.slotChangeCursor(5);
    QCOMPARE(window->cursor().shape(), Qt::PointingHandCursor);
    pool.slotChangeCursor(2);
    QCOMPARE(window->cursor().shape(), Qt::SplitHCursor);
    // 0 brings back the arrow, which also leaves the shared window as other tests expect it.
    pool.slotChangeCursor(0);
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
}

// The main function made here creates the application object before the test object, which the
// windows and the clipboard need.
QTEST_MAIN(QmlBridgeTest)
#include "tst_qmlbridge.moc"
