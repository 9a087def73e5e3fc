// The main window's first frame does not wait for the pages behind the home page: they are made
// right after it. What the screens are told before they exist reaches them all the same: a notice
// sent while the first frame is painted (heard by the home page at once), and one sent just after
// it, before the pages are made (held for them).
#include "walktestsupport.h"

#include "app/screennotices.h"
#include "core/commandcode.h"

#include <QTimer>

using namespace testsupport;

namespace {

// Watches the application's events for the main view's first paint.
class FirstPaintWatch : public QObject
{
public:
    bool painted = false;
    bool pagesAtFirstPaint = true;
    bool pagesMadeAtFirstPaint = true;
    bool heldAfterFirstPaint = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        MARLO *window = MARLO::existingInstance();
        if (painted || event->type() != QEvent::Paint || !window || watched != window->mainView())
            return false;
        painted = true;
        QObject *root = window->mainView()->rootObject();
        pagesAtFirstPaint = root && root->findChild<QQuickItem *>(QStringLiteral("contactPage")) != nullptr;
        pagesMadeAtFirstPaint = window->pagesMade();
        // While the frame is painted: a phone connected by USB, and the contacts it could not read.
        MARLO::sendNotifyUI(false, CommandCode::USB_CONECT_SUCESS, {QStringLiteral("1")});
        MARLO::sendResponseDataReady(true, CommandCode::TRADE_VL_REQUEST_MAINUI,
                                     {QStringLiteral("0"), QString::number(CommandCode::TRADE_VL_REQUEST_CONTACT)});
        // Just after it, before the pages are made: the loads ended without the messages.
        QTimer::singleShot(0, window, [this, window] {
            heldAfterFirstPaint = window->screenNotices()->isHolding() && !window->pagesMade();
            MARLO::sendResponseDataReady(true, CommandCode::TRADE_VL_RESPONSE_ALL_FINISH,
                                         {QString::number(CommandCode::TRADE_VL_REQUEST_MESSAGE)});
        });
        return false;
    }
};

} // namespace

class FirstFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qApp->installEventFilter(&m_watch);
        m_program.start();
        qApp->removeEventFilter(&m_watch);
    }

    void cleanupTestCase() { m_program.stop(); }

    void pagesAreMadeAfterTheFirstFrame()
    {
        QVERIFY(m_watch.painted);
        QVERIFY(!m_watch.pagesAtFirstPaint);
        QVERIFY(!m_watch.pagesMadeAtFirstPaint);
        // From the first frame until the pages exist the screens' notices wait for them.
        QVERIFY(m_watch.heldAfterFirstPaint);
        QVERIFY(m_program.window()->pagesMade());
        QVERIFY(m_program.root()->findChild<QQuickItem *>(QStringLiteral("contactPage")));
    }

    void noticesSentBeforeThePagesReachThem()
    {
        WALK_CLICK(m_program.text(QStringLiteral("通讯")));
        QTRY_VERIFY(m_program.one(QStringLiteral("contactLoadFailed")));
        WALK_CLICK(m_program.text(QStringLiteral("短信")));
        QTRY_VERIFY(m_program.one(QStringLiteral("messageLoadFailed")));
    }

private:
    FirstPaintWatch m_watch;
    WalkProgram m_program;
};

QTEST_MAIN(FirstFrameTest)

#include "xvfb_firstframe.moc"
