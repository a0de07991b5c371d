/*
 * Paints the symbol into a stored image and copies that on each repaint, drawing anew only when
 * the image no longer fits the widget or the foreground colour has changed.
 */
#include "guide/welcome/TesraWelcomeMark.h"

#include "guide/common/PictureCopy.h"
#include "kit/TesraSymbol.h"

#include <QPainter>

void TesraWelcomeMark::paintEvent(QPaintEvent *)
{
    const QColor color = palette().color(foregroundRole());
    if (!pictureFits(m_picture, *this) || m_pictureColor != color) {
        m_picture = QImage(picturePixels(*this), QImage::Format_ARGB32_Premultiplied);
        // Set before painting, so the symbol is drawn in the widget's own coordinates.
        m_picture.setDevicePixelRatio(devicePixelRatioF());
        m_picture.fill(Qt::transparent);
        m_pictureColor = color;
        QPainter painter(&m_picture);
        TesraSymbol::paint(painter, QRect(rect()), color);
    }
    QPainter(this).drawImage(QPointF(), m_picture);
}
