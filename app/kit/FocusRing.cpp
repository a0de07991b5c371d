#include "FocusRing.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

bool FocusRing::shown(const QWidget &widget)
{
    return widget.hasFocus();
}

void FocusRing::paint(QPainter &painter, const QRectF &shape, double radius, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    const double inset = width / 2;
    const double inner = std::max(0.0, radius - inset);
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), inner, inner);
    painter.restore();
}
