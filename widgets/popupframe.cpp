/*
 * Builds a pop-up's frame from nine labels, then sizes them from the pop-up's current width and
 * height. Placing is separate from creating, so the same labels can be laid out again after a
 * resize.
 */
#include "widgets/popupframe.h"

#include <QLabel>
#include <QWidget>

QLabel *layPopupFrame(QWidget *popup, QLabel *border[8])
{
    QLabel *centre = new QLabel(popup);
    centre->setStyleSheet(QStringLiteral("background-color: #F7F7F7"));
    // The order must match the rectangles in placePopupFrame(): four corners, then top, bottom,
    // left and right.
    static const char *const pictures[8] = {"pop_top_left", "pop_top_right", "pop_bottom_left", "pop_bottom_right",
                                            "pop_top_mid",  "pop_bottom_mid", "pop_left_mid",   "pop_right_mid"};
    for (int i = 0; i < 8; ++i) {
        border[i] = new QLabel(popup);
        border[i]->setStyleSheet(QStringLiteral("background-image: url(:/Image/pop/%1.png)")
                                     .arg(QLatin1String(pictures[i])));
    }
    placePopupFrame(popup, centre, border);
    return centre;
}

void placePopupFrame(QWidget *popup, QLabel *centre, QLabel *border[8])
{
    const int edge = 19;
    const int w = popup->width();
    const int h = popup->height();
    // The middle pieces fill what the two corners leave: a 448 by 258 pop-up gets a 410 by 220
    // centre, with its bottom right corner piece at (429, 239).
    const int midW = w - 2 * edge;
    const int midH = h - 2 * edge;
    centre->setGeometry(edge, edge, midW, midH);
    const QRect pieces[8] = {{0, 0, edge, edge},        {w - edge, 0, edge, edge}, {0, h - edge, edge, edge},
                             {w - edge, h - edge, edge, edge}, {edge, 0, midW, edge},    {edge, h - edge, midW, edge},
                             {0, edge, edge, midH},     {w - edge, edge, edge, midH}};
    for (int i = 0; i < 8; ++i)
        border[i]->setGeometry(pieces[i]);
}
