/*
 * Paints the symbol's path, cut to a disc, in one colour, either on any painter or as a widget.
 */
#include "TesraSymbol.h"

#include "TesraSymbolShape.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

TesraSymbol::TesraSymbol(QWidget *parent) : QWidget(parent) { }

void TesraSymbol::paint(QPainter &painter, const QRectF &rect, const QColor &color)
{
    const double side = std::min(rect.width(), rect.height());
    // Must match the square TesraSymbolShape::path() fits to: a 40 by 24 rect gives 24 by 24,
    // starting 8 in.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QPainterPath clip;
    clip.addEllipse(square);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(TesraSymbolShape::path(rect).intersected(clip));
    painter.restore();
}

void TesraSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), palette().color(foregroundRole()));
}
