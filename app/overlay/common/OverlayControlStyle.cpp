/*
 * Turns a button's pressed and hovered state into an opacity and paints a rounded rectangle in the
 * text colour with it.
 */
#include "overlay/common/OverlayControlStyle.h"

#include <QPainter>
#include <QPainterPath>

double OverlayControlStyle::fillOpacity(bool pressed, bool hovered)
{
    if (pressed)
        return 0.16;
    return hovered ? 0.09 : 0;
}

void OverlayControlStyle::paintFill(QPainter &painter, const QRectF &rect, const QColor &text,
                                    bool pressed, bool hovered)
{
    const double opacity = fillOpacity(pressed, hovered);
    if (opacity == 0)
        return;
    QColor fill = text;
    fill.setAlphaF(opacity);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    // Saved and restored so that antialiasing does not stay on for the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill);
    painter.restore();
}
