// The feedback window in a real window, clicked as a user would, against the fake log service:
// the letter slides out, the ticked boxes and the inputs become the posted text, the three empty
// forms post nothing, a taken feedback closes the letter and hides the window, and an error page
// or a refused connection leave it open. Leaves screenshots in the build folder.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "app/webservices.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "fakes/fakewebservice.h"
#include "testsupport.h"
#include "weblogform.h"
#include "qmlerrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTcpServer>
#include <QtTest>

using namespace CommandCode;

namespace {

// The window's notification reduced to what the checks compare; the lambda in initTestCase drops
// its string arguments.
struct Notice
{
    bool error;
    int code;
};

} // namespace

// All tests share one running program. Each calls open() first and ends with the feedback window
// hidden, so the next one can open it again.
class XvfbFeedbackTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void tickedBoxesArePosted();
    void userWordsStayAndFailuresKeepItOpen();
    void emptyFormsPostNothing();
    void closeButtonClosesTheLetter();
    void wholeCommentBoxTakesTheWords();

private:
    void open();
    void click(const char *objectName);
    QQuickItem *item(const char *objectName) const;
    QObject *letter() const;
    QList<Notice> noticesOf(int code) const;
    void answer(int status, const QByteArray &body);
    QImage shot(const QString &name);

    testsupport::AppFolder m_folder;
    FakeWebService m_web;
    MARLO *m_window = nullptr;
    // Null until the first open(); letter(), item(), click() and shot() dereference it, so none of
    // them may run earlier.
    QQuickView *m_view = nullptr;
    QList<Notice> m_notices;
};

void XvfbFeedbackTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // shot() grabs a region of the screen, which needs a real X display rather than an offscreen
    // platform.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_web.listen() != 0);
    installWebServiceSeams();
    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Collects notices for the whole run; init() empties the list, so the counts in a test start
    // at zero.
    connect(m_window, &MARLO::signalNotifyUI, this,
            [this](bool error, int code, const QStringList &) { m_notices << Notice{error, code}; });
    setCurrentDevice(CurrentDevice());
}

// Runs before each test and restores the log host, because the refused-connection case leaves
// LOGHOST pointing at a closed port.
void XvfbFeedbackTest::init()
{
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", m_web.hostAndPort()), 0);
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGTIMEOUT", QStringLiteral("3000")), 0);
    m_web.clearRequests();
    m_notices.clear();
    answer(200, "T");
}

void XvfbFeedbackTest::cleanupTestCase()
{
    // The seams go back to their defaults before the program is shut down.
    shellSeams() = ShellSeams();
    shutDownMarlo();
}

// Replaces whatever was routed before, so one answer at a time is in force for /log.php. Call it
// before the click whose request it should meet.
void XvfbFeedbackTest::answer(int status, const QByteArray &body)
{
    m_web.clearRoutes();
    FakeWebRoute route;
    route.path = "/log.php";
    route.status = status;
    route.body = body;
    m_web.addRoute(route);
}

// Filters the list afresh on each call and returns a copy, so the QTRY macros can poll it until a
// notice arrives.
QList<Notice> XvfbFeedbackTest::noticesOf(int code) const
{
    QList<Notice> out;
    for (const Notice &notice : m_notices)
        if (notice.code == code)
            out << notice;
    return out;
}

QObject *XvfbFeedbackTest::letter() const
{
    return m_view->rootObject()->property("letter").value<QObject *>();
}

QQuickItem *XvfbFeedbackTest::item(const char *objectName) const
{
    return m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(objectName));
}

// Sends a real mouse press to the item's centre in scene coordinates, so whatever lies on top
// there gets it. A failed check returns from this helper only, not from the calling test.
void XvfbFeedbackTest::click(const char *objectName)
{
    QQuickItem *target = item(objectName);
    QVERIFY2(target, objectName);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QImage XvfbFeedbackTest::shot(const QString &name)
{
    // The frame geometry takes in the window manager's border, and the picture comes from the
    // screen, so a window lying over this one would show in it.
    const QRect area = m_view->frameGeometry();
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    image.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
    return image;
}

void XvfbFeedbackTest::open()
{
    m_window->requestData(FEEDBACK_OPEN, {});
    m_view = m_window->popupView(MARLO::FeedbackView);
    QVERIFY(m_view);
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QCOMPARE(m_view->position(), QPoint(m_window->x() + 200, m_window->y()));
    // The letter has slid out of the envelope.
    QTRY_COMPARE(letter()->property("y").toReal(), 0.0);
    // Waits for the opening animation to end; clicks and the cover's angle are only tested once
    // the view is at rest.
    QTRY_VERIFY(!m_view->rootObject()->property("busy").toBool());
    QCOMPARE(m_view->rootObject()->property("cover").value<QObject *>()->property("angle").toReal(), 0.0);
}

void XvfbFeedbackTest::tickedBoxesArePosted()
{
    open();
    // A blank or unpainted window would show only a few colours.
    QVERIFY2(testsupport::distinctColours(shot(QStringLiteral("feedback_open"))) > 20, "the letter is drawn");
    QObject *row = letter()->property("rowConnection").value<QObject *>();
    QVERIFY(QMetaObject::invokeMethod(row, "tick", Q_ARG(QVariant, 0)));
    QVERIFY(QMetaObject::invokeMethod(row, "tick", Q_ARG(QVariant, 2)));

    answer(200, "T");
    click("feedbackSend");
    // Must come before requests().first(), which needs a non-empty list.
    QVERIFY(m_web.waitForRequests(1));
    const QMap<QByteArray, QString> form = testsupport::logForm(m_web.requests().first().body);
    QCOMPARE(form.value("type"), QStringLiteral("user_feedback"));
    const QString log = form.value("log");
    // Only the shape of the leading stamp is checked: 14 digits and a tab make 15 characters, so
    // mid(15) below starts right after them.
    QVERIFY2(log.contains(QRegularExpression(QStringLiteral("^\\d{14}\t"))), qPrintable(log));
    // Untouched inputs are posted with their placeholder text, and both ticks land in the one last
    // field.
    QCOMPARE(log.mid(15), QStringLiteral("0bbc\t0cd1\t需要新功能: \t详细意见: \t驱动安装不上无法识别设备\t"));

    // Taken: the status strip hears of it, the letter goes back and the window is hidden.
    QTRY_COMPARE(noticesOf(TRADE_VL_FEEDBACK_FINISHED).size(), 1);
    QVERIFY(!noticesOf(TRADE_VL_FEEDBACK_FINISHED).first().error);
    QTRY_VERIFY(m_view->rootObject()->property("busy").toBool());
    // Lets the closing animation run a little, so that the shot catches it under way.
    QTest::qWait(250);
    shot(QStringLiteral("feedback_closing"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isVisible(), 5000);
    // 379 is the letter's tucked-in position, against 0 when it is out. The ticks are cleared too,
    // so the next opening starts without any.
    QCOMPARE(letter()->property("y").toReal(), 379.0);
    QVERIFY(row->property("selectText").toString().isEmpty());
}

void XvfbFeedbackTest::userWordsStayAndFailuresKeepItOpen()
{
    open();
    click("feedbackComment");
    QTRY_VERIFY(item("feedbackComment")->hasActiveFocus());
    // Taking the focus removes the placeholder, so the typed words are not appended to it.
    QCOMPARE(item("feedbackComment")->property("text").toString(), QString());
    // The QByteArray loop stops before the terminating zero, which a loop over the bare literal
    // would send as a key. The & and % would break the form body if they were posted unescaped.
    for (const char c : QByteArray("it is true & 50% more"))
        QTest::keyClick(m_view, c);
    QCOMPARE(item("feedbackComment")->property("text").toString(), QStringLiteral("it is true & 50% more"));

    // An error page that happens to hold a "T".
    answer(500, "<html><title>Trouble</title></html>");
    click("feedbackSend");
    QVERIFY(m_web.waitForRequests(1));
    const QString log = testsupport::logForm(m_web.requests().first().body).value("log");
    // No box is ticked here, so the last field is empty and the log ends with the tab after the
    // comment.
    QVERIFY2(log.endsWith(QStringLiteral("\t0bbc\t0cd1\t需要新功能: \tit is true & 50% more\t")), qPrintable(log));
    QTRY_COMPARE(noticesOf(TRADE_VL_FEEDBACK_FINISHED).size(), 1);
    QVERIFY(noticesOf(TRADE_VL_FEEDBACK_FINISHED).first().error);

    // Nobody listens at the log host.
    QTcpServer closed;
    // Listening and closing again yields a port number that was just free, so a connection to it
    // is refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", QStringLiteral("127.0.0.1:%1").arg(port)), 0);
    click("feedbackSend");
    // The count includes the notice from the error page, hence 2, with the new one at index 1.
    QTRY_COMPARE(noticesOf(TRADE_VL_FEEDBACK_FINISHED).size(), 2);
    QVERIFY(noticesOf(TRADE_VL_FEEDBACK_FINISHED).at(1).error);

    // The window stays, with the user's words.
    QTest::qWait(300);
    QVERIFY(m_view->isVisible());
    QCOMPARE(letter()->property("y").toReal(), 0.0);
    QCOMPARE(item("feedbackComment")->property("text").toString(), QStringLiteral("it is true & 50% more"));
    click("feedbackClose");
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isVisible(), 5000);
}

void XvfbFeedbackTest::emptyFormsPostNothing()
{
    open();
    // Both placeholders.
    click("feedbackSend");
    // The comment emptied and still focused.
    click("feedbackComment");
    // With the focus here the comment is truly empty, while the wish still holds its placeholder.
    QTRY_VERIFY(item("feedbackComment")->hasActiveFocus());
    click("feedbackSend");
    // The wish emptied and focused, the comment's placeholder back.
    click("feedbackWish");
    QTRY_VERIFY(item("feedbackWish")->hasActiveFocus());
    QCOMPARE(item("feedbackComment")->property("text").toString(), QStringLiteral("详细意见: "));
    click("feedbackSend");

    // One tip for each of the three sends, delivered as plain notices and not as errors.
    QTRY_COMPARE(noticesOf(FEEDBACK_ERROR_TIPS).size(), 3);
    for (const Notice &notice : noticesOf(FEEDBACK_ERROR_TIPS))
        QVERIFY(!notice.error);
    // An absent request cannot be polled for, so a late one gets time to arrive.
    QTest::qWait(200);
    QVERIFY(m_web.requests().isEmpty());
    QVERIFY(m_view->isVisible());
    click("feedbackClose");
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isVisible(), 5000);
}

void XvfbFeedbackTest::closeButtonClosesTheLetter()
{
    open();
    click("feedbackClose");
    // Busy first, hidden afterwards: the button plays the closing animation instead of hiding the
    // window at once.
    QTRY_VERIFY(m_view->rootObject()->property("busy").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isVisible(), 5000);
    QVERIFY(m_web.requests().isEmpty());
    QTRY_COMPARE(noticesOf(TRADE_VL_FEEDBACK_CLOSE_OVER).size(), 1);
}

// A click anywhere in the "详细意见" box, its lowest line or its margin, puts the cursor in it.
void XvfbFeedbackTest::wholeCommentBoxTakesTheWords()
{
    open();
    QQuickItem *box = item("feedbackCommentBox");
    QQuickItem *comment = item("feedbackComment");
    QVERIFY(box && comment);
    QVERIFY2(comment->height() >= box->height() - 16, "the editor fills the box");
    // 12 pixels above the bottom edge, halfway across: far below the first line of an empty
    // editor.
    const QPoint low = box->mapToScene(QPointF(box->width() / 2, box->height() - 12)).toPoint();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, low);
    QTRY_VERIFY(comment->hasActiveFocus());
    for (const char c : QByteArray("low"))
        QTest::keyClick(m_view, c);
    QCOMPARE(comment->property("text").toString(), QStringLiteral("low"));
    shot(QStringLiteral("feedback_comment_low_click"));

    click("feedbackWish");
    // The focus has to leave first, or the next click would prove nothing.
    QTRY_VERIFY(!comment->hasActiveFocus());
    // 3 pixels in from the left and bottom edges, in the box's margin.
    const QPoint margin = box->mapToScene(QPointF(3, box->height() - 3)).toPoint();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, margin);
    QTRY_VERIFY(comment->hasActiveFocus());
    QTest::keyClick(m_view, 'x');
    // Unlike a placeholder, the user's own words survive the loss and return of focus, and the new
    // letter goes after them.
    QCOMPARE(comment->property("text").toString(), QStringLiteral("lowx"));
    click("feedbackClose");
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isVisible(), 5000);
}

QTEST_MAIN(XvfbFeedbackTest)
#include "xvfb_feedback.moc"
