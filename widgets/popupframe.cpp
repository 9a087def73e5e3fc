#include "widgets/popupframe.h"

#include <QLabel>
#include <QWidget>

QLabel *layPopupFrame(QWidget *popup, QLabel *border[8])
{
    const int edge = 19;
    const int w = popup->width();
    const int h = popup->height();
    const int midW = w - 2 * edge;
    const int midH = h - 2 * edge;

    QLabel *centre = new QLabel(popup);
    centre->setGeometry(edge, edge, midW, midH);
    centre->setStyleSheet(QStringLiteral("background-color: #F7F7F7"));
    const struct { int x, y, w, h; const char *picture; } pieces[8] = {
        {0, 0, edge, edge, "pop_top_left"},             {w - edge, 0, edge, edge, "pop_top_right"},
        {0, h - edge, edge, edge, "pop_bottom_left"},   {w - edge, h - edge, edge, edge, "pop_bottom_right"},
        {edge, 0, midW, edge, "pop_top_mid"},           {edge, h - edge, midW, edge, "pop_bottom_mid"},
        {0, edge, edge, midH, "pop_left_mid"},          {w - edge, edge, edge, midH, "pop_right_mid"}};
    for (int i = 0; i < 8; ++i) {
        border[i] = new QLabel(popup);
        border[i]->setGeometry(pieces[i].x, pieces[i].y, pieces[i].w, pieces[i].h);
        border[i]->setStyleSheet(QStringLiteral("background-image: url(:/Image/pop/%1.png)")
                                     .arg(QLatin1String(pieces[i].picture)));
    }
    return centre;
}
