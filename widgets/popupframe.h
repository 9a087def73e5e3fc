// The frame every native pop-up shares: a light centre inside eight border pictures.
#pragma once

class QLabel;
class QWidget;

// Lays the frame over the whole of `popup` (its fixed size must be set); returns the centre label
// and fills `border` with the eight border labels. All are children of `popup`.
QLabel *layPopupFrame(QWidget *popup, QLabel *border[8]);

// Places the frame laid by layPopupFrame over the whole of `popup` again, after its size changed.
void placePopupFrame(QWidget *popup, QLabel *centre, QLabel *border[8]);
