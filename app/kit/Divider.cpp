/*
 * Fixes the line's thickness at one pixel and lets the other axis stretch, then fills whatever
 * rectangle results. The colour function must hold a target, since each paint calls it.
 */
#include "kit/Divider.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, Colour colour, QWidget *parent)
    : QWidget(parent), m_colour(std::move(colour))
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_colour(Theme::of(this)));
}
