// The picture buttons of the widget windows and the feedback window's slide.
#include "core/commandcode.h"
#include "widgets/feedbackclose.h"
#include "widgets/ibutton.h"
#include "widgets/mbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimeLine>
#include <QWindow>
#include <QtTest>

namespace {
// Records the mouse moves that reach it, to show what the buttons let through.
class MoveRecorder : public QWidget
{
public:
    // Also counts moves that a child ignored, because Qt offers an ignored mouse event to the
    // parent widget.
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
};

// Delivery is synchronous, so a spy or counter can be read on the very next line. For a move the
// button argument has no effect: the event carries no changed button and the left one as held.
void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &at = QPoint(5, 5))
{
    // A move is sent as a drag: without a button held only widgets that track the mouse get it.
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? Qt::LeftButton : button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Enter and Leave go out as bare events, without a cursor position, so this suits only handlers
// that need nothing but the type.
void sendPlain(QWidget *widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}
} // namespace

class NativeWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void ibuttonReportsLeftButtonOnly();
    void ibuttonSwallowsMoves();
    // QtTest pairs this with mbuttonPictures by the _data suffix and runs the test once for each
    // row.
    void mbuttonPictures_data();
    void mbuttonPictures();
    void slideFrames_data();
    void slideFrames();
    void slideRunsAndReports();
};

// The events go straight to a button that is never shown, so neither a real pointer nor a visible
// window is involved.
void NativeWidgetsTest::ibuttonReportsLeftButtonOnly()
{
    Ibutton button;
    QSignalSpy clicked(&button, &Ibutton::iclicked);
    QSignalSpy released(&button, &Ibutton::ireleased);
    QSignalSpy entered(&button, &Ibutton::ienterd);
    QSignalSpy exited(&button, &Ibutton::iexited);

    sendMouse(&button, QEvent::MouseButtonPress, Qt::RightButton);
    sendMouse(&button, QEvent::MouseButtonRelease, Qt::RightButton);
    // Counts cannot be negative, so a sum of 0 proves that neither signal came from the right
    // button.
    QCOMPARE(clicked.size() + released.size(), 0);

    sendMouse(&button, QEvent::MouseButtonPress, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    // The release outside the button still reaches it: it took the press.
    sendMouse(&button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(-40, 300));
    QCOMPARE(released.size(), 1);

    sendPlain(&button, QEvent::Enter);
    sendPlain(&button, QEvent::Leave);
    QCOMPARE(entered.size(), 1);
    QCOMPARE(exited.size(), 1);
}

// Both children get the same move. The label is the control: it shows that the recorder would have
// counted a move that Ibutton had let through.
void NativeWidgetsTest::ibuttonSwallowsMoves()
{
    MoveRecorder window;
    auto *ibutton = new Ibutton(&window);
    auto *label = new QLabel(&window);
    sendMouse(ibutton, QEvent::MouseMove, Qt::NoButton);
    QCOMPARE(window.moves, 0);
    // A plain label lets the move through to the window: that is what Ibutton prevents.
    sendMouse(label, QEvent::MouseMove, Qt::NoButton);
    QCOMPARE(window.moves, 1);
}

void NativeWidgetsTest::mbuttonPictures_data()
{
    // Steps are words separated by spaces, carried out in order; shown is the expected picture
    // path without its ":/" prefix; clicks is the total over all the steps.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("clicks");
    QTest::newRow("set normal shows it") << "" << "normal" << 0;
    QTest::newRow("enter") << "enter" << "hover" << 0;
    QTest::newRow("right press shows pressed") << "enter rpress" << "pressed" << 0;
    // Press and release together give one click, and the picture goes back to hover, not normal,
    // as no leave was sent.
    QTest::newRow("release clicks") << "enter lpress release" << "hover" << 1;
    QTest::newRow("leave") << "enter leave" << "normal" << 0;
    // The slots change the picture just as the events do, but must not emit clicked.
    QTest::newRow("slots never click") << "slotEnter slotPress slotRelease" << "hover" << 0;
    QTest::newRow("slot leave") << "slotPress slotLeave" << "normal" << 0;
}

void NativeWidgetsTest::mbuttonPictures()
{
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    QFETCH(int, clicks);
    Mbutton button;
    button.setHoverPixmap(QStringLiteral(":/hover"));
    button.setPressedPixmap(QStringLiteral(":/pressed"));
    button.setNormalPixmap(QStringLiteral(":/normal"));
    QSignalSpy clicked(&button, &Mbutton::clicked);
    // An empty steps text gives no rounds, so the first row checks the state right after the
    // setters, with the normal picture set last.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word without a branch here does nothing, so a new step name in the table needs its own
        // branch.
        if (step == QLatin1String("enter")) sendPlain(&button, QEvent::Enter);
        else if (step == QLatin1String("leave")) sendPlain(&button, QEvent::Leave);
        else if (step == QLatin1String("rpress")) sendMouse(&button, QEvent::MouseButtonPress, Qt::RightButton);
        else if (step == QLatin1String("lpress")) sendMouse(&button, QEvent::MouseButtonPress, Qt::LeftButton);
        else if (step == QLatin1String("release")) sendMouse(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
        else if (step == QLatin1String("slotEnter")) button.slotMouseEnter();
        else if (step == QLatin1String("slotPress")) button.slotMousePress();
        else if (step == QLatin1String("slotRelease")) button.slotMouseRelease();
        else if (step == QLatin1String("slotLeave")) button.slotMouseLeave();
    }
    QCOMPARE(button.shownPath(), QStringLiteral(":/") + shown);
    QCOMPARE(clicked.size(), clicks);
}

// The rows follow y = top - (top + height) * frame / 100. Half way from 100 with height 200 that
// is 100 - 300 * 50 / 100 = -50.
void NativeWidgetsTest::slideFrames_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("y");
    QTest::newRow("frame 0 stays") << 100 << 200 << 0 << 100;
    QTest::newRow("half way") << 100 << 200 << 50 << -50;
    QTest::newRow("last frame: lower edge at 0") << 100 << 200 << 100 << -200;
    QTest::newRow("a window at the top still slides") << 0 << 580 << 100 << -580;
    // 3 * 33 / 100 is 0.99, so the exact position is -0.99 and becomes 0; rounding down would give
    // -1.
    QTest::newRow("truncated towards zero") << 0 << 3 << 33 << 0;
    // The exact position is -2.01, which becomes -2, where rounding down would give -3.
    QTest::newRow("truncated towards zero, below") << 0 << 3 << 67 << -2;
}

void NativeWidgetsTest::slideFrames()
{
    QFETCH(int, top);
    QFETCH(int, height);
    QFETCH(int, frame);
    QFETCH(int, y);
    QWindow window;
    window.setGeometry(40, top, 300, height);
    auto *slide = new FeedbackClose;
    slide->setWidget(&window);
    slide->slotMoveLine(frame);
    QCOMPARE(window.y(), y);
    QCOMPARE(window.x(), 40);
    // At the last frame the slide is expected to dispose of itself, so the test deletes it only
    // for the other frames.
    if (frame != 100)
        delete slide;
    // No event loop runs here to carry out a deferred delete, so the pending ones are delivered by
    // hand, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void NativeWidgetsTest::slideRunsAndReports()
{
    QWindow window;
    window.setFlags(Qt::FramelessWindowHint);  // as the feedback window
    window.setGeometry(40, 100, 300, 200);
    window.show();
    // The guarded pointer turns null when the slide is deleted, which the last check relies on.
    QPointer<FeedbackClose> slide = new FeedbackClose;
    slide->timeLine()->setDuration(80);
    // The spy is attached before the start, so the signal cannot be missed.
    QSignalSpy over(slide.data(), &FeedbackClose::signalFeedbackMoveOver);
    slide->setWidget(&window);
    slide->start(QThread::InheritPriority);
    QVERIFY(over.wait(3000));
    QCOMPARE(over.at(0).at(0).toBool(), false);
    QCOMPARE(over.at(0).at(1).toInt(), int(CommandCode::TRADE_VL_FEEDBACK_CLOSE_OVER));
    QCOMPARE(over.at(0).at(2).toStringList(), QStringList{"0"});
    QVERIFY(!window.isVisible());
    // The slide ends with the window's lower edge at 0: y is -200 for a height of 200.
    QCOMPARE(window.y() + window.height(), 0);
    // The deletion may come after the signal, so this keeps processing events until the pointer is
    // null or the time runs out.
    QTRY_VERIFY(slide.isNull());
}

QTEST_MAIN(NativeWidgetsTest)
#include "tst_nativewidgets.moc"
