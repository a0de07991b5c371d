#include "guide/welcome/TesraWelcomeMark.h"

#include "kit/TesraSymbol.h"

#include <QPainter>

void TesraWelcomeMark::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QColor color = palette().color(foregroundRole());
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio
        || m_pictureColor != color) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        m_pictureColor = color;
        QPainter painter(&m_picture);
        TesraSymbol::paint(painter, QRect(rect()), color);
    }
    QPainter(this).drawImage(QPointF(), m_picture);
}
