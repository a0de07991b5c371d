/*
 * Copies a prepared picture onto a widget in short bands, and tells whether such a picture still
 * matches the widget. The pixmap and image overloads share one template.
 */
#include "guide/common/PictureCopy.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <algorithm>

namespace {

template<typename Picture>
void copyInBands(QWidget &widget, const QRegion &exposed, const Picture &picture, QPoint from)
{
    const qreal ratio = picture.devicePixelRatio();
    // Counted in logical rows: ratio 2 gives 16, ratio 1.5 gives 21. The lower limit of 1 keeps
    // the loop below advancing.
    const int band = std::max(1, int(32 / widget.devicePixelRatioF()));
    QPainter painter(&widget);
    for (const QRect &rect : exposed) {
        for (int top = rect.top(); top <= rect.bottom(); top += band) {
            const QRect piece(rect.left(), top, rect.width(),
                              std::min(band, rect.bottom() + 1 - top));
            // The target is in logical pixels, the source in the picture's own: at ratio 2, a
            // piece at (0, 32) with `from` (10, 5) is read from (20, 74).
            const QRectF source(QPointF(piece.topLeft() + from) * ratio,
                                QSizeF(piece.size()) * ratio);
            if constexpr (std::is_same_v<Picture, QPixmap>)
                painter.drawPixmap(QRectF(piece), picture, source);
            else
                painter.drawImage(QRectF(piece), picture, source);
        }
    }
}

} // namespace

QSize picturePixels(const QWidget &widget)
{
    return (QSizeF(widget.size()) * widget.devicePixelRatioF()).toSize();
}

bool pictureFits(const QPixmap &picture, const QWidget &widget)
{
    // The size alone is not enough: 200 by 100 pixels made at ratio 1 would pass for a 100 by 50
    // widget at ratio 2.
    return picture.size() == picturePixels(widget)
        && picture.devicePixelRatio() == widget.devicePixelRatioF();
}

bool pictureFits(const QImage &picture, const QWidget &widget)
{
    return picture.size() == picturePixels(widget)
        && picture.devicePixelRatio() == widget.devicePixelRatioF();
}

void copyPicture(QWidget &widget, const QRegion &exposed, const QPixmap &picture)
{
    copyInBands(widget, exposed, picture, QPoint());
}

void copyPicture(QWidget &widget, const QRegion &exposed, const QImage &picture, QPoint from)
{
    copyInBands(widget, exposed, picture, from);
}
