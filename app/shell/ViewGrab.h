#pragma once

#include <QImage>

class QWidget;

// A picture of exactly a view's bounds as it draws them now, neither scaled
// nor cropped. A hidden view is polished and laid out first, since Qt only
// does that for widgets on screen. Null when the view gives no picture.
QImage grabView(QWidget &view);
