/*
 * Turns wheel events into two bounded scroll values. Each event becomes one step on one axis,
 * which stores its delta, moves the value through the clamping setter and then signals the
 * movement.
 */
#include "app/qwheelarea.h"

#include <QWheelEvent>

#include <algorithm>

QWheelArea::QWheelArea(QQuickItem *parent)
    : QQuickItem(parent)
{
}

qreal QWheelArea::clamp(qreal value, qreal minimum, qreal maximum)
{
    return std::max(std::min(value, maximum), minimum);
}

void QWheelArea::setHorizontalValue(qreal value)
{
    // The range starts as 0 to 0, so a value of 5 set before the maximum is stored as 0.
    const qreal clamped = clamp(value, m_horizontalMinimum, m_horizontalMaximum);
    if (clamped == m_horizontalValue)
        return;
    m_horizontalValue = clamped;
    emit horizontalValueChanged();
}

void QWheelArea::setVerticalValue(qreal value)
{
    const qreal clamped = clamp(value, m_verticalMinimum, m_verticalMaximum);
    if (clamped == m_verticalValue)
        return;
    m_verticalValue = clamped;
    emit verticalValueChanged();
}

void QWheelArea::setScrollSpeed(qreal speed)
{
    if (speed == m_scrollSpeed)
        return;
    m_scrollSpeed = speed;
    emit scrollSpeedChanged();
}

void QWheelArea::verticalStep(qreal delta)
{
    m_verticalDelta = m_scrollSpeed * delta / 15;
    setVerticalValue(m_verticalValue - m_verticalDelta);
    // Emitted even when the value is already at its limit and did not change.
    emit verticalWheelMoved();
}

void QWheelArea::horizontalStep(qreal delta)
{
    m_horizontalDelta = delta / 15;
    setHorizontalValue(m_horizontalValue - m_horizontalDelta);
    emit horizontalWheelMoved();
}

void QWheelArea::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // Vertical wins when both axes turned; a zero angle still makes a horizontal step of 0.
    if (angle.y() != 0)
        verticalStep(angle.y());
    else
        horizontalStep(angle.x());
    event->accept();
}
