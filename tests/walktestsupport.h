// What the walk-throughs share: marlo started in this process as its main() starts it, against the
// fake USB source, the fake adb and the fake phone agent (the mirror phone), the phone connected
// with a click on the home page; after that only mouse and key events on the real windows. Items
// are found by objectName or by the text they show, among the items a user can see, and clicked at
// their centre mapped to the window that holds them. Every QML runtime error of the program's
// screens fails the walk (tests/qmlerrors.h).
#pragma once

#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/mentions.h"
#include "app/shellseams.h"
#include "contacts/smswindow.h"
#include "core/commandcode.h"
#include "core/syscfg.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "platform/desktopopen.h"
#include "processors/contactprocessors.h"
#include "processors/startuphandlers.h"

#include "bulktestsupport.h"
#include "widgets/ibutton.h"
#include "widgets/mbutton.h"

#include "mirrorlistsphone.h"
#include "roadtestsupport.h"
#include "qmlerrors.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace testsupport {

// How visible an item is on its window: shown, not transparent, with a size, and at least partly
// inside the window.
inline bool isShown(const QQuickItem *item)
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0 || !item->window())
        return false;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.01)
            return false;
    }
    const QRectF onWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF window(QPointF(0, 0), item->window()->size());
    return onWindow.intersects(window);
}

inline void collectShown(QQuickItem *root, const std::function<bool(QQuickItem *)> &match, QList<QQuickItem *> *out)
{
    if (!root || !root->isVisible())
        return;
    if (match(root) && isShown(root))
        *out << root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        collectShown(child, match, out);
}

// The shown items of that objectName under root.
inline QList<QQuickItem *> shownNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collectShown(root, [&name](QQuickItem *item) { return item->objectName() == name; }, &out);
    return out;
}

// The shown items under root whose text is text (Text items, text fields, buttons with a text);
// of a button and the Text inside it with the same text, the button.
inline QList<QQuickItem *> shownWithText(QQuickItem *root, const QString &text)
{
    QList<QQuickItem *> found;
    collectShown(root, [&text](QQuickItem *item) {
        const QVariant value = item->property("text");
        return value.isValid() && value.toString().trimmed() == text;
    }, &found);
    QList<QQuickItem *> out;
    for (QQuickItem *item : found) {
        bool inner = false;
        for (QQuickItem *up = item->parentItem(); up && !inner; up = up->parentItem())
            inner = found.contains(up);
        if (!inner)
            out << item;
    }
    return out;
}

// Every text shown under root, for a failure's message.
inline QStringList shownTexts(QQuickItem *root)
{
    QList<QQuickItem *> items;
    collectShown(root, [](QQuickItem *item) {
        const QVariant value = item->property("text");
        return value.isValid() && value.type() == QVariant::String && !value.toString().trimmed().isEmpty();
    }, &items);
    QStringList texts;
    for (QQuickItem *item : items)
        texts << item->property("text").toString().trimmed();
    return texts;
}

// The window a click on item goes to: the main window's QQuickWidget, or the pop-up's own window.
inline QObject *eventTarget(QQuickItem *item)
{
    if (MARLO *main = MARLO::existingInstance()) {
        if (main->mainView() && main->mainView()->quickWindow() == item->window())
            return main->mainView();
    }
    return item->window();
}

// Waits until item's window has drawn a frame: what a user clicks on is laid out and on screen
// (positioners and layouts place their children when the frame is prepared).
inline bool waitForFrame(QQuickItem *item)
{
    QQuickWindow *window = item->window();
    if (!window)
        return false;
    QSignalSpy drawn(window, &QQuickWindow::afterRendering);
    window->update();
    return drawn.wait(5000);
}

// A mouse click (or a double click) at item's point at (its centre by default), as a user makes it,
// once the item is drawn. False when no click was made: nothing was shown, or a list was refilled
// while the frame was drawn and the item is gone (its row is made anew; find it again). A released
// row may outlive the refill for a while, off the window: a click at its old place would land on the
// new row before the new row is laid out.
inline bool clickAt(QQuickItem *item, QPointF at = QPointF(-1, -1), Qt::MouseButton button = Qt::LeftButton,
                    bool twice = false)
{
    if (!item)
        return false;  // nothing shown to click: the caller's wait for what follows fails
    const QPointer<QQuickItem> alive(item);
    waitForFrame(item);
    if (!alive || !isShown(item))
        return false;
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    const QPoint point = item->mapToScene(at).toPoint();
    QObject *target = eventTarget(item);
    if (auto *widget = qobject_cast<QWidget *>(target)) {
        if (twice) {
            // What a widget gets of a user's double-click: press, release, double-click (the
            // second press), release. QTest's widget double-click alone leaves the button held.
            QTest::mousePress(widget, button, Qt::NoModifier, point);
            QTest::mouseRelease(widget, button, Qt::NoModifier, point);
            QTest::mouseDClick(widget, button, Qt::NoModifier, point);
            QTest::mouseRelease(widget, button, Qt::NoModifier, point);
        } else {
            QTest::mouseClick(widget, button, Qt::NoModifier, point);
        }
    } else if (auto *window = qobject_cast<QWindow *>(target)) {
        twice ? QTest::mouseDClick(window, button, Qt::NoModifier, point)
              : QTest::mouseClick(window, button, Qt::NoModifier, point);
    }
    return true;
}

// Keys go to the active window; Xvfb has no window manager to activate the one a user types into.
inline void activateWindowOf(QQuickItem *item)
{
    QObject *target = eventTarget(item);
    if (auto *widget = qobject_cast<QWidget *>(target)) {
        widget->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(widget->window()))
            qWarning("walk: the window never became active; keys may go astray");
    } else if (auto *window = qobject_cast<QWindow *>(target)) {
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("walk: the window never became active; keys may go astray");
    }
}

// Types text into whatever has the keyboard focus in item's window.
inline void typeInto(QQuickItem *item, const QString &text)
{
    activateWindowOf(item);
    QObject *target = eventTarget(item);
    if (auto *widget = qobject_cast<QWidget *>(target))
        QTest::keyClicks(widget, text);
    else if (auto *window = qobject_cast<QWindow *>(target))
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, window, Qt::Key_unknown, c, Qt::NoModifier);
}

inline void keyInto(QQuickItem *item, Qt::Key key)
{
    activateWindowOf(item);
    QObject *target = eventTarget(item);
    if (auto *widget = qobject_cast<QWidget *>(target))
        QTest::keyClick(widget, key);
    else if (auto *window = qobject_cast<QWindow *>(target))
        QTest::keyClick(window, key);
}

// The main window's tip pop-up while it is shown, else null.
inline MentionDialog *shownTip()
{
    MARLO *main = MARLO::existingInstance();
    MentionDialog *tip = main && main->mentionsManager() ? main->mentionsManager()->dialog() : nullptr;
    return tip && tip->isVisible() ? tip : nullptr;
}

// Clicks the shown tip away with its OK button.
inline void dismissTip()
{
    if (MentionDialog *tip = shownTip()) {
        QTest::mouseClick(tip->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!tip->isVisible());
    }
}

// Clicks a button that acts on what is checked while nothing is: the tip pop-up comes up with
// that title and text, and is clicked away.
inline void expectNothingCheckedTip(QQuickItem *button, const QString &title, const QString &text)
{
    dismissTip();
    QVERIFY(button);
    clickAt(button);
    QTRY_VERIFY(shownTip());
    QCOMPARE(shownTip()->titleText(), title);
    QCOMPARE(shownTip()->bodyText(), text);
    dismissTip();
}

// The SMS window on show (a frameless top-level window of its own), or null.
inline MessageMain *shownSmsWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<MessageMain *>(top))
            return static_cast<MessageMain *>(top);
    }
    return nullptr;
}

inline int shownSmsWindows()
{
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += top->isVisible() && qobject_cast<MessageMain *>(top);
    return count;
}

// Closes the SMS windows on show with their own close buttons.
inline void closeSmsWindows()
{
    while (MessageMain *window = shownSmsWindow()) {
        QTest::mouseClick(window->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
    }
}

// The program with its fakes, as a walk-through drives it.
class WalkProgram
{
public:
    static inline const QString serial = QStringLiteral("0123456789ABCDEF");

    // The fake phone agent listens at agentAddress: 127.0.0.1 behind the adb forward of a USB
    // phone, another loopback address for a phone on the WLAN.
    explicit WalkProgram(const QHostAddress &agentAddress = QHostAddress(QHostAddress::LocalHost))
    {
        m_env = std::make_unique<PhoneTestEnv>(QStringLiteral("27"));
        m_env->shipPackages();
        addShippedSettings();
        m_agentPort = m_agent.listen(agentAddress);
        m_agent.loadCannedPhone(fixturePath(QStringLiteral("fakephone")));
        serveMirrorListsPhone(m_agent);
    }

    PhoneTestEnv &env() { return *m_env; }
    FakePhoneAgent &agent() { return m_agent; }
    MARLO *window() const { return m_window; }
    QQuickItem *root() const { return m_window->mainView()->rootObject(); }
    QStringList &opened() { return m_opened; }

    // The program's folder pointed at the fakes, then the start-up of main(): the seams, the
    // long-lived workers, the start-up page handlers and the window. Call from initTestCase.
    void start()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        failOnQmlErrors();
        QVERIFY(m_agentPort != 0);
        MARLO::setApplicationFolder(m_env->home());
        QVERIFY(pointRoadAtAgent(m_env->home(), m_agentPort));
        // Folders and addresses the program would open in the desktop's programs are noted instead.
        setLocalPathOpener([this](const QUrl &url) {
            m_opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            return true;
        });
        installShellSeams();
        installLongLivedWorkers();
        installStartupPageHandlers();
        installContactPhotoReset();
        // The start-up question about .apk files is answered in the settings walk, not here.
        shellSeams().apkAssociationInPlace = [] { return true; };
        m_window = startMarlo();
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
        // The pages after the home page are made just after the first frame.
        QTRY_VERIFY(m_window->pagesMade());
        // Xvfb has no window manager to activate the window the user would be looking at.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // Plugs the phone in (adb lists it with the agent installed) and connects it with the home
    // page's connect button; returns once the home page shows the loaded phone.
    void connectByClick()
    {
        serveClientPhone(m_env->adb(), serial);
        m_env->usb().plug(FakeUsbSource::phone(serial));
        QQuickItem *select = root()->findChild<QQuickItem *>(QStringLiteral("connectSelect"));
        QVERIFY(select);
        QTRY_VERIFY_WITH_TIMEOUT(select->property("usbPhonesPresent").toBool(), 10000);
        // The USB card, then its connect button.
        QQuickItem *usbCard = one(QStringLiteral("usbIcon"));
        QVERIFY(usbCard);
        clickAt(usbCard);
        QQuickItem *connect = nullptr;
        QTRY_VERIFY((connect = one(QStringLiteral("usbConnectButton"))) != nullptr);
        clickAt(connect);
        QQuickItem *bottom = root()->findChild<QQuickItem *>(QStringLiteral("homeBottom"));
        QVERIFY(bottom);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(bottom) && bottom->property("loadsFinished").toBool(), 60000);
    }

    void stop()
    {
        setLocalPathOpener({});
        shutDownMarlo();
        m_window = nullptr;
    }

    // The one shown item of that objectName in the main window (or under root), else null.
    QQuickItem *one(const QString &name, QQuickItem *under = nullptr) const
    {
        const QList<QQuickItem *> found = shownNamed(under ? under : root(), name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The last shown item with that text (the one drawn on top) in the main window or under root.
    QQuickItem *text(const QString &text, QQuickItem *under = nullptr) const
    {
        const QList<QQuickItem *> found = shownWithText(under ? under : root(), text);
        return found.isEmpty() ? nullptr : found.last();
    }

    // The last shown item whose text starts with prefix.
    QQuickItem *textStarting(const QString &prefix, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> found;
        collectShown(under ? under : root(), [&prefix](QQuickItem *item) {
            const QVariant value = item->property("text");
            return value.type() == QVariant::String && value.toString().startsWith(prefix);
        }, &found);
        return found.isEmpty() ? nullptr : found.last();
    }

    // The pop-up's root once it is shown.
    QQuickItem *popup(MARLO::PopupView which) const
    {
        QQuickView *view = m_window->popupView(which);
        return view && view->isVisible() ? view->rootObject() : nullptr;
    }

    // A screenshot of the window that holds item, kept in the build folder.
    void shoot(QQuickItem *item, const QString &name)
    {
#ifdef MARLO_SCREENSHOT_DIR
        QWindow *window = item->window();
        QRect area;
        if (QObject *target = eventTarget(item); target == m_window->mainView())
            area = QRect(m_window->pos(), m_window->size());
        else
            area = QRect(window->position(), window->size());
        QTest::qWait(300);  // short animations settle before the picture
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage();
        QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
        shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
#else
        Q_UNUSED(item);
        Q_UNUSED(name);
#endif
    }

private:
    // A user's configuration holds every setting the settings window stores (a key the file lacks
    // is not written); the sealed folder's file, which ends with its <SETTING> group, gets the
    // shipped settings it lacks.
    void addShippedSettings()
    {
        QFile shipped(QStringLiteral(MARLO_SOURCE_DIR "/Resources/etc/marlo.cfg"));
        QFile own(m_env->home() + QStringLiteral("/Resources/etc/marlo.cfg"));
        if (!shipped.open(QIODevice::ReadOnly) || !own.open(QIODevice::ReadWrite | QIODevice::Append))
            return;
        const QString ownText = QString::fromUtf8(own.readAll());
        const QStringList lines = QString::fromUtf8(shipped.readAll()).split(QLatin1Char('\n'));
        bool inSettings = false;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1Char('<')) || line.startsWith(QLatin1Char('[')))
                inSettings = line.trimmed() == QLatin1String("<SETTING>");
            else if (inSettings && line.contains(QLatin1Char('='))
                     && !ownText.contains(QLatin1Char('\n') + line.section(QLatin1Char('='), 0, 0)))
                own.write((line + QLatin1Char('\n')).toUtf8());
        }
        own.close();
        ReadSysCfg(QString());
        loadSysCfgValues();
    }

    std::unique_ptr<PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    quint16 m_agentPort = 0;
    MARLO *m_window = nullptr;
    QStringList m_opened;
};

} // namespace testsupport

// Clicks the item an expression finds (found again when a refill of its list took it away before
// the click), failing the test function (with the texts on show) when nothing shown was found. The
// click is made once: the wait stops at the first click made.
#define WALK_CLICK(finder)                                                                                   \
    do {                                                                                                     \
        const bool walkClicked = QTest::qWaitFor([&] { return testsupport::clickAt(finder); }, 5000);        \
        QVERIFY2(walkClicked,                                                                                \
                 qPrintable(QStringLiteral(#finder " not shown; the main window shows: ")                    \
                            + testsupport::shownTexts(MARLO::existingInstance()->mainView()->rootObject())   \
                                  .join(QLatin1Char('|'))));                                                 \
    } while (false)
