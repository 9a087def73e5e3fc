/*
 * Mouse events choose one of three stored picture paths, and show() loads and displays it. The
 * public slots make the same picture changes without a real mouse event and do not emit clicked().
 */
#include "widgets/mbutton.h"

#include <QMouseEvent>
#include <QPixmap>

Mbutton::Mbutton(QWidget *parent)
    : QLabel(parent)
{
}

// Hides QWidget::show() for calls made through Mbutton; this one only changes the picture.
void Mbutton::show(const QString &path)
{
    // Loaded anew each time: the owner may change a picture file's path between two states.
    m_shownPath = path;
    setPixmap(QPixmap(path));
}

void Mbutton::setNormalPixmap(const QString &path)
{
    m_normalPath = path;
    show(path);
}

void Mbutton::slotMouseEnter()
{
    show(m_hoverPath);
}

void Mbutton::slotMousePress()
{
    show(m_pressedPath);
}

void Mbutton::slotMouseRelease()
{
    show(m_hoverPath);
}

void Mbutton::slotMouseLeave()
{
    show(m_normalPath);
}

void Mbutton::mousePressEvent(QMouseEvent *event)
{
    show(m_pressedPath);
    event->accept();
}

void Mbutton::mouseReleaseEvent(QMouseEvent *event)
{
    show(m_hoverPath);
    event->accept();
    emit clicked();
}

void Mbutton::enterEvent(QEvent *)
{
    show(m_hoverPath);
}

void Mbutton::leaveEvent(QEvent *)
{
    show(m_normalPath);
}
