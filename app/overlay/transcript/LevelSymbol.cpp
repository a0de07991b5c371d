/*
 * Paints one named symbol over its fixed square, reading the colour from the palette at each
 * paint, so changing the widget's palette is enough to recolour it.
 */
#include "overlay/transcript/LevelSymbol.h"

#include "kit/SystemSymbol.h"

#include <QPainter>

#include <utility>

LevelSymbol::LevelSymbol(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
{
    setFixedSize(side, side);
}

void LevelSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SystemSymbol::paint(painter, m_name, QRectF(rect()), palette().color(QPalette::WindowText),
                        layoutDirection());
}
