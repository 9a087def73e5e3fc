/*
 * Turns a label's mouse events into signals and keeps no state of its own.
 */
#include "widgets/ibutton.h"

#include <QMouseEvent>

Ibutton::Ibutton(QWidget *parent)
    : QLabel(parent)
{
}

void Ibutton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit iclicked();
    // Accepted for other buttons too, so the press goes no further to the parent widget.
    event->accept();
}

void Ibutton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit ireleased();
    event->accept();
}

void Ibutton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void Ibutton::enterEvent(QEvent *)
{
    emit ienterd();
}

void Ibutton::leaveEvent(QEvent *)
{
    emit iexited();
}
