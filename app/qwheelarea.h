// QWheelArea, the QML type MyWheelArea: turns mouse-wheel notches into values and signals the
// screens use to scroll their flickable content.
#pragma once

#include <QQuickItem>

class QWheelArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(qreal verticalDelta READ verticalDelta WRITE setVerticalDelta NOTIFY verticalWheelMoved)
    Q_PROPERTY(qreal horizontalDelta READ horizontalDelta WRITE setHorizontalDelta NOTIFY horizontalWheelMoved)
    Q_PROPERTY(qreal horizontalMinimumValue READ horizontalMinimumValue WRITE setHorizontalMinimumValue)
    Q_PROPERTY(qreal horizontalMaximumValue READ horizontalMaximumValue WRITE setHorizontalMaximumValue)
    Q_PROPERTY(qreal verticalMinimumValue READ verticalMinimumValue WRITE setVerticalMinimumValue)
    Q_PROPERTY(qreal verticalMaximumValue READ verticalMaximumValue WRITE setVerticalMaximumValue)
    Q_PROPERTY(qreal horizontalValue READ horizontalValue WRITE setHorizontalValue NOTIFY horizontalValueChanged)
    Q_PROPERTY(qreal verticalValue READ verticalValue WRITE setVerticalValue NOTIFY verticalValueChanged)
    Q_PROPERTY(qreal scrollSpeed READ scrollSpeed WRITE setScrollSpeed NOTIFY scrollSpeedChanged)
public:
    explicit QWheelArea(QQuickItem *parent = nullptr);

    qreal verticalDelta() const { return m_verticalDelta; }
    qreal horizontalDelta() const { return m_horizontalDelta; }
    qreal horizontalMinimumValue() const { return m_horizontalMinimum; }
    qreal horizontalMaximumValue() const { return m_horizontalMaximum; }
    qreal verticalMinimumValue() const { return m_verticalMinimum; }
    qreal verticalMaximumValue() const { return m_verticalMaximum; }
    qreal horizontalValue() const { return m_horizontalValue; }
    qreal verticalValue() const { return m_verticalValue; }
    qreal scrollSpeed() const { return m_scrollSpeed; }

    // Writing a delta performs one wheel step with that value as the wheel's delta.
    void setVerticalDelta(qreal delta) { verticalStep(delta); }
    void setHorizontalDelta(qreal delta) { horizontalStep(delta); }
    void setHorizontalMinimumValue(qreal value) { m_horizontalMinimum = value; }
    void setHorizontalMaximumValue(qreal value) { m_horizontalMaximum = value; }
    void setVerticalMinimumValue(qreal value) { m_verticalMinimum = value; }
    void setVerticalMaximumValue(qreal value) { m_verticalMaximum = value; }
    void setHorizontalValue(qreal value);
    void setVerticalValue(qreal value);
    void setScrollSpeed(qreal speed);

    // One notch (delta 120) moves the vertical value by 8 x scroll speed, the horizontal one by 8.
    void verticalStep(qreal delta);
    void horizontalStep(qreal delta);

    // The smaller of value and maximum, then the larger of that and minimum: the minimum wins.
    static qreal clamp(qreal value, qreal minimum, qreal maximum);

signals:
    void verticalValueChanged();
    void horizontalValueChanged();
    void verticalWheelMoved();
    void horizontalWheelMoved();
    void scrollSpeedChanged();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    qreal m_horizontalMinimum = 0.0;
    qreal m_horizontalMaximum = 0.0;
    qreal m_verticalMinimum = 0.0;
    qreal m_verticalMaximum = 0.0;
    qreal m_horizontalValue = 0.0;
    qreal m_verticalValue = 0.0;
    qreal m_verticalDelta = 0.0;
    qreal m_horizontalDelta = 0.0;
    qreal m_scrollSpeed = 1.0;
};
