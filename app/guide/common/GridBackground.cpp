#include "guide/common/GridBackground.h"

#include "guide/common/PictureCopy.h"

#include "kit/DecorativeAccessibility.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace {

// From `inner` at radius `start` to `outer` at `end` around `centre`; the
// inner colour within the start radius, the outer beyond the end.
QRadialGradient ring(QPointF centre, double start, double end, const QColor &inner,
                     const QColor &outer)
{
    QRadialGradient gradient(centre, std::max(end, 1.0));
    gradient.setColorAt(0, inner);
    gradient.setColorAt(std::clamp(start / std::max(end, 1.0), 0.0, 1.0), inner);
    gradient.setColorAt(1, outer);
    return gradient;
}

} // namespace

GridBackground::GridBackground(GridStyle style, QWidget *parent)
    : QWidget(parent), m_style(std::move(style))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The glow covers every pixel: nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hideFromAccessibility(this);
}

void GridBackground::paintEvent(QPaintEvent *event)
{
    if (!pictureFits(m_picture, *this))
        drawPicture();
    copyPicture(*this, event->region(), m_picture);
}

void GridBackground::drawPicture()
{
    ++m_drawCount;
    const qreal ratio = devicePixelRatioF();
    m_picture = QPixmap(picturePixels(*this));
    m_picture.setDevicePixelRatio(ratio);
    // Qt's raster engine hands a fill or line of more than 96 spans to its
    // thread pool and wakes each of its threads for it; in bands of 32 pixel
    // rows (two spans a row at most) the work stays on this thread, far
    // cheaper than the wake-ups.
    const int band = std::max(1, int(32 / ratio));
    QPainter painter(&m_picture);
    for (int top = 0; top < height(); top += band)
        paintBand(painter, QRect(0, top, width(), std::min(band, height() - top)));
}

void GridBackground::paintBand(QPainter &painter, const QRect &exposed) const
{
    const QSizeF size(this->size());
    const auto at
        = [&](QPointF unit) { return QPointF(unit.x() * size.width(), unit.y() * size.height()); };
    painter.fillRect(exposed,
                     ring(at(m_style.baseCentre), m_style.baseStart, m_style.baseEnd,
                          m_style.centreColor, m_style.edgeColor));

    // The grid is drawn apart so that the fade can take it away alone.
    const qreal ratio = devicePixelRatioF();
    QImage grid((QSizeF(exposed.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    grid.setDevicePixelRatio(ratio);
    grid.fill(Qt::transparent);
    {
        QPainter lines(&grid);
        lines.translate(-exposed.topLeft());
        lines.setRenderHint(QPainter::Antialiasing);
        lines.setPen(QPen(m_style.lineColor, m_style.lineWidth));
        for (const double x : gridLines(size.width(), m_style.spacing))
            lines.drawLine(QPointF(x, exposed.top() - 1), QPointF(x, exposed.bottom() + 2));
        for (const double y : gridLines(size.height(), m_style.spacing))
            if (y >= exposed.top() - m_style.lineWidth
                && y <= exposed.bottom() + 1 + m_style.lineWidth)
                lines.drawLine(QPointF(0, y), QPointF(size.width(), y));
        lines.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lines.fillRect(QRectF(exposed),
                       ring(at(m_style.maskCentre), m_style.maskStart, m_style.maskEnd, Qt::white,
                            Qt::transparent));
    }
    painter.drawImage(exposed.topLeft(), grid);
}
