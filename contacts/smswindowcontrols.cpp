/*
 * Scrolls by moving one contents widget behind a viewport that clips it, with a drawn bar kept in
 * step. The contents' height sizes or hides the bar, a drag on the bar sends a ratio that places
 * the contents, and the wheel moves the contents first and then sends their ratio to the bar. The
 * two ratios differ in sign: the bar sends 0 to 1, the wheel path 0 to -1, because it divides the
 * contents' negative y. Moves and resizes of the contents also call syncVisible, so subclasses can
 * follow what is in view.
 */
#include "contacts/smswindowcontrols.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int barWidth = 10;
constexpr int wheelStep = 10;
constexpr int minHandle = 10;
}

// --- ScrollBar -----------------------------------------------------------------------------------

ScrollBar::ScrollBar(QWidget *parent)
    : QLabel(parent)
{
    if (parent)
        setFixedHeight(parent->height());
    m_handle = new QLabel(this);
    m_handle->setStyleSheet(QStringLiteral("background-color: darkgray"));
    m_handle->move(0, 0);
    setFixedWidth(barWidth);
    m_handle->setFixedHeight(height());
}

void ScrollBar::slotsetBarHeight(int contentsHeight)
{
    const int b = height();
    if (contentsHeight >= b) {
        if (isHidden())
            show();
        // The handle takes the share of the bar that the viewport takes of the contents: a
        // 400-pixel bar over 1600 pixels of contents gives 400 * 400 / 1600 = 100. For very long
        // contents minHandle keeps something to grab.
        const float h = contentsHeight > 0 ? float(b) * float(b) / float(contentsHeight) : float(b);
        m_handle->setFixedHeight(std::max(minHandle, int(h)));
    } else if (!isHidden()) {
        hide();
        m_handle->move(0, 0);
        // Contents that now fit may still be shifted up, so ratio 0 sends them back to the top.
        emit signalBarScrolling(0);
    }
}

void ScrollBar::slotWheelContents(float ratio)
{
    if (isHidden())
        return;
    const float travel = float(height() - m_handle->height());
    // The ratio arrives as zero or negative, hence the minus: with 240 pixels of travel, -0.5 puts
    // the handle at 120. No signal goes back, so the wheel cannot cause a loop.
    m_handle->move(0, -int(travel * ratio));
}

void ScrollBar::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    m_handle->setFixedWidth(width());
}

void ScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (isHidden())
        return;
    m_lastX = event->pos().x();
    m_lastY = event->pos().y();
    const QRect handle = m_handle->geometry();
    m_dragging = m_lastX >= handle.left() && m_lastX <= handle.left() + handle.width()
                 && m_lastY >= handle.top() && m_lastY <= handle.top() + handle.height();
}

void ScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const int travel = height() - m_handle->height();
        int y = m_handle->y() + event->pos().y() - m_lastY;
        y = std::max(0, std::min(y, travel));
        m_handle->move(0, y);
        emit signalBarScrolling(travel > 0 ? float(y) / float(travel) : 0.0f);
        m_lastX = event->pos().x();
        m_lastY = event->pos().y();
    }
    update();
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void ScrollBar::enterEvent(QEvent *)
{
    setFocus(Qt::OtherFocusReason);
}

// --- ScrollWidget --------------------------------------------------------------------------------

ScrollWidget::ScrollWidget(QWidget *parent)
    : QLabel(parent)
{
    m_bar = new ScrollBar(this);
    m_bar->hide();
}

void ScrollWidget::setContents(AbstractContentsWidget *contents)
{
    m_contents = contents;
    contents->setParent(this);
    contents->move(0, 0);
    // setParent hides a widget, so it must be shown again; the bar is then raised because the
    // newer child would lie over it.
    contents->show();
    m_bar->raise();
    connect(contents, &AbstractContentsWidget::signalScrollToEnd, this, &ScrollWidget::slogScrollToEnd);
    connect(contents, &AbstractContentsWidget::signalContentsHeightChanged, m_bar, &ScrollBar::slotsetBarHeight);
    connect(m_bar, &ScrollBar::signalBarScrolling, this, &ScrollWidget::slotScrollContents);
    connect(this, &ScrollWidget::signalWheelContents, m_bar, &ScrollBar::slotWheelContents);
}

bool ScrollWidget::overflows() const
{
    return m_contents && m_contents->height() > height();
}

float ScrollWidget::position() const
{
    // Callers check overflows() first, which keeps m_contents non-null and the divisor above zero.
    return float(m_contents->y()) / float(m_contents->height() - height());
}

void ScrollWidget::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    m_bar->move(width() - m_bar->width(), 0);
    m_bar->setFixedHeight(height());
    if (m_contents) {
        // The bar needs its new height before this call, which sizes the handle from it. If the
        // width set next changes the contents' height, their signal sizes the bar again.
        m_bar->slotsetBarHeight(m_contents->height());
        m_contents->setFixedWidth(std::max(0, width() - m_bar->width()));
    }
}

void ScrollWidget::slotScrollContents(float ratio)
{
    if (!m_contents)
        return;
    if (overflows())
        m_contents->move(0, -int(float(m_contents->height() - height()) * ratio));
    else
        m_contents->move(0, 0);
}

void ScrollWidget::slogScrollToEnd()
{
    if (!overflows())
        return;
    m_contents->move(0, height() - m_contents->height());
    emit signalWheelContents(position());
}

void ScrollWidget::wheelEvent(QWheelEvent *event)
{
    if (!overflows())
        return;
    // The y at which the contents' bottom edge meets the viewport's: 400 - 1000 = -600, so a step
    // down from -595 stops at -600.
    const int lowest = height() - m_contents->height();
    const int y = m_contents->y();
    if (event->angleDelta().y() > 0)
        m_contents->move(0, y + wheelStep > 0 ? 0 : y + wheelStep);
    else
        m_contents->move(0, y - wheelStep < lowest ? lowest : y - wheelStep);
    emit signalWheelContents(position());
}

// --- MLabel --------------------------------------------------------------------------------------

MLabel::MLabel(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("QLabel{color:#FFFFFF}"));
}

void MLabel::enterEvent(QEvent *)
{
    emit signalMouseEnter();
}

void MLabel::mousePressEvent(QMouseEvent *)
{
    emit signalMousePress();
}

void MLabel::mouseReleaseEvent(QMouseEvent *)
{
    emit signalMouseRelease();
}

void MLabel::leaveEvent(QEvent *)
{
    emit signalMouseLeave();
}

void AbstractContentsWidget::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    emit signalContentsHeightChanged(height());
    syncVisible();
}

void AbstractContentsWidget::moveEvent(QMoveEvent *event)
{
    QLabel::moveEvent(event);
    syncVisible();
}

bool AbstractContentsWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        if (m_viewport)
            m_viewport->removeEventFilter(this);
        // The filter moves to the new parent, so a viewport resize is noticed even when the
        // contents keep their own size and place.
        m_viewport = parentWidget();
        if (m_viewport)
            m_viewport->installEventFilter(this);
        syncVisible();
    }
    return QLabel::event(event);
}

bool AbstractContentsWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        syncVisible();
    return QLabel::eventFilter(watched, event);
}
