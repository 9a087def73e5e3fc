// Ibutton: a label that reports left-button presses and releases and the mouse entering and
// leaving; its owner swaps the pictures.
#pragma once

#include <QLabel>

class Ibutton : public QLabel
{
    Q_OBJECT
public:
    explicit Ibutton(QWidget *parent = nullptr);

signals:
    void iclicked();
    void ireleased();
    void ienterd();
    void iexited();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Taken and ignored, so a drag over the button never moves the window under it.
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
