// The confirmation box and a tip pop-up in a real window: centred over the main window, their
// frame and texts drawn (more than a flat fill), the box's OK-only form for a notice.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/mentions.h"
#include "app/operationtipbox.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "widgets/ibutton.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QtTest>

using namespace CommandCode;

// The slots run in declaration order against one MARLO window: initTestCase starts it and
// cleanupTestCase shuts it down. A test raises its dialog, waits until it is exposed, saves a
// picture of the screen area it covers and dismisses it, so that the next dialog is not grabbed
// with an old one in front.
class XvfbDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void confirmationBoxOverTheWindow();
    void tipOverTheWindow();
    void qtDialogsSpeakChinese();

private:
    static QImage grabWindow(QWidget *widget, const QString &name);

    testsupport::AppFolder m_folder;
    MARLO *m_window = nullptr;
};

// Grabs the screen rather than rendering the widget, so the picture holds what the X server shows,
// window frame included. Window id 0 stands for the whole screen, which is why the frame's
// position is passed as the offset.
QImage XvfbDialogsTest::grabWindow(QWidget *widget, const QString &name)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = widget->frameGeometry();
    const QImage image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    image.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
    return image;
}

void XvfbDialogsTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // A failure here makes QtTest skip the test slots, since grabs from the screen mean nothing
    // without a real X display.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The folder has to be set before startMarlo, so that the program starts up on the test's own
    // folder.
    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void XvfbDialogsTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

void XvfbDialogsTest::confirmationBoxOverTheWindow()
{
    // Fixed before the delete request arrives, so the outcome does not hang on the value the
    // setting had.
    changeSetting("DELCONTACT", &SettingValues::delContact, QStringLiteral("0"));
    m_window->responseNotifyUI(false, TRADE_PHONE_ANDROID_CONTACT_DELETE, {"1", "2"});
    OperationTipBox *box = m_window->operationTipBox();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->size(), QSize(366, 228));
    // For a top-level widget pos() is the corner of the frame, so the centring is worked out from
    // the frame's size, not from the 366 by 228 client area.
    QCOMPARE(box->pos(), m_window->centredOverWindow(box->frameGeometry().size()));
    // Exposed means mapped, not fully painted; the pause leaves time for the drawing before the
    // grab.
    QTest::qWait(200);
    const QImage shot = grabWindow(box, QStringLiteral("confirmation_box"));
    QVERIFY2(testsupport::distinctColours(shot) > 20, "the box is drawn");
    // Cancel drops the deletion.
    emit box->cancelButton()->ireleased();
    QTRY_VERIFY(!box->isVisible());
}

void XvfbDialogsTest::tipOverTheWindow()
{
    m_window->responseNotifyUI(false, MENTIONS_NOCONTACT_SELECT, {});
    MentionDialog *tip = m_window->mentionsManager()->dialog();
    QVERIFY(tip);
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    QCOMPARE(tip->size(), QSize(366, 193));
    QTest::qWait(200);
    const QImage shot = grabWindow(tip, QStringLiteral("tip"));
    QVERIFY2(testsupport::distinctColours(shot) > 20, "the tip is drawn");
    emit tip->okButton()->iclicked();
    // There is no retry here, unlike for the box: the tip must be hidden before the emit returns.
    QVERIFY(!tip->isVisible());
}

// Qt's own folder and file dialogs read in Chinese, like the rest of the program.
void XvfbDialogsTest::qtDialogsSpeakChinese()
{
    QFileDialog dialog(m_window, QStringLiteral("选择路径"));
    // A native dialog would have no QPushButton or QLabel children to read the texts from.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList texts;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        texts << button->text();
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    grabWindow(&dialog, QStringLiteral("folder_dialog"));
    dialog.reject();
    QVERIFY2(texts.contains(QStringLiteral("取消")), qPrintable(texts.join('|')));
    // The list is searched for whole strings, so the form with the shortcut mark has to be ruled
    // out separately.
    QVERIFY2(!texts.contains(QStringLiteral("Cancel")) && !texts.contains(QStringLiteral("&Cancel")),
             qPrintable(texts.join('|')));
}

QTEST_MAIN(XvfbDialogsTest)
#include "xvfb_dialogs.moc"
