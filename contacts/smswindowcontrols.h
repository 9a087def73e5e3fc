// The SMS window's own scrolling: a contents widget shown through a fixed viewport, moved rather
// than scrolled, with a thin bar of its own at the right edge; and a label that reports the mouse.
#pragma once

#include <QLabel>

// The base of the window's three scrollable contents: the contact list, the recipient chips and
// the message balloons. Each emits its new height on every resize.
class AbstractContentsWidget : public QLabel
{
    Q_OBJECT
public:
    explicit AbstractContentsWidget(QWidget *parent = nullptr) : QLabel(parent) {}

signals:
    void signalContentsHeightChanged(int height);
    void signalScrollToEnd();
    void signalScrollToTop();

protected:
    // Makes widgets for exactly what the viewport (the parent that clips this column) shows; called
    // whenever the column or its viewport moves, resizes or changes.
    virtual void syncVisible() {}

    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_viewport = nullptr;
};

// A bar 10 pixels wide with a dark handle; positions travel as ratios from 0 (top) to 1 (bottom).
class ScrollBar : public QLabel
{
    Q_OBJECT
public:
    explicit ScrollBar(QWidget *parent = nullptr);

    QLabel *handle() const { return m_handle; }

public slots:
    void slotsetBarHeight(int contentsHeight);
    void slotWheelContents(float ratio);

signals:
    void signalBarScrolling(float ratio);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    QLabel *m_handle = nullptr;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_dragging = false;
};

// Shows one contents widget at (0, y), y between (viewport height - contents height) and 0.
class ScrollWidget : public QLabel
{
    Q_OBJECT
public:
    explicit ScrollWidget(QWidget *parent = nullptr);

    void setContents(AbstractContentsWidget *contents);
    AbstractContentsWidget *contents() const { return m_contents; }
    ScrollBar *bar() const { return m_bar; }

public slots:
    void slotScrollContents(float ratio);
    void slogScrollToEnd();

signals:
    void signalWheelContents(float ratio);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool overflows() const;
    float position() const;

    AbstractContentsWidget *m_contents = nullptr;
    ScrollBar *m_bar = nullptr;
};

// White text; reports presses, releases, entries and exits instead of handling them.
class MLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MLabel(QWidget *parent = nullptr);

signals:
    void signalMouseEnter();
    void signalMousePress();
    void signalMouseRelease();
    void signalMouseLeave();

protected:
    void enterEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
