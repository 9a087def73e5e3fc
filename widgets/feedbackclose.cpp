/*
 * A started thread emits one signal from run(), which starts the time line in the thread this
 * object lives in, and its frames then move the window until frame 100 ends the slide. Call
 * setWidget() before start(), as it makes the connection run() relies on.
 */
#include "widgets/feedbackclose.h"

#include "core/commandcode.h"

#include <QTimeLine>
#include <QWindow>

FeedbackClose::FeedbackClose(QObject *parent)
    : QThread(parent)
    , m_timeLine(new QTimeLine(500))
{
    m_timeLine->setFrameRange(0, 100);
    connect(m_timeLine, &QTimeLine::frameChanged, this, &FeedbackClose::slotMoveLine);
}

FeedbackClose::~FeedbackClose()
{
    // Qt aborts when a running thread object is destroyed; run() only emits, so this is at once.
    wait();
    m_timeLine->stop();
    m_timeLine->deleteLater();
}

void FeedbackClose::setWidget(QWindow *window)
{
    m_window = window;
    m_startY = window->y();
    m_lowerEdge = window->y() + window->height();
    connect(this, &FeedbackClose::signalStartMove, this, &FeedbackClose::slotStartMove, Qt::UniqueConnection);
}

void FeedbackClose::run()
{
    emit signalStartMove();
}

void FeedbackClose::slotStartMove()
{
    m_timeLine->start();
}

void FeedbackClose::slotMoveLine(int frame)
{
    if (!m_window)
        return;
    // The top edge goes evenly from its old place to one window height above zero: with y 800 and
    // height 200, frame 50 gives 300 and frame 100 gives -200.
    const float offset = float(m_lowerEdge) / 100.0f * float(frame);
    m_window->setPosition(m_window->x(), int(float(m_lowerEdge) - offset - float(m_window->height())));
    if (frame == 100) {
        m_window->hide();
        emit signalFeedbackMoveOver(false, CommandCode::TRADE_VL_FEEDBACK_CLOSE_OVER, QStringList{QStringLiteral("0")});
        deleteLater();
    }
}
