#pragma once

#include <QPoint>

class QImage;
class QPixmap;
class QRegion;
class QSize;
class QWidget;

// The size in device pixels of a picture of the whole of `widget`.
QSize picturePixels(const QWidget &widget);
// Whether a picture drawn beforehand still covers the whole of `widget`, at
// the device pixel ratio of the screen it is on now.
bool pictureFits(const QPixmap &picture, const QWidget &widget);
bool pictureFits(const QImage &picture, const QWidget &widget);

// Copies a picture drawn beforehand for the whole of `widget` onto it where
// `exposed`, the picture's device pixel ratio taken into account.
//
// Qt's raster engine hands a copy under a clip of more than one rectangle to
// its thread pool once it spans more than 96 pixel rows, and wakes each of
// its threads for it: a repaint of what lies around a moving panel is such a
// clip. Copied rectangle by rectangle in bands of 32 pixel rows, the work
// stays on this thread, far cheaper than the wake-ups.
void copyPicture(QWidget &widget, const QRegion &exposed, const QPixmap &picture);
// A picture may also be drawn for a larger widget, of which `widget` shows
// the part whose corner stands at `from`.
void copyPicture(QWidget &widget, const QRegion &exposed, const QImage &picture,
                 QPoint from = QPoint());
