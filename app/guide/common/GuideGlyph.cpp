/*
 * Paints one named symbol over the whole of a fixed square. Each paint reads the stored name and
 * colour and the current layout direction; the setters ask for a new paint only when the value
 * really changed.
 */
#include "guide/common/GuideGlyph.h"

#include "kit/DecorativeAccessibility.h"
#include "kit/ToolbarGlyph.h"

#include <QPainter>

GuideGlyph::GuideGlyph(QString name, int side, QColor color, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_color(color)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void GuideGlyph::setName(QString name)
{
    if (name == m_name)
        return;
    m_name = std::move(name);
    update();
}

void GuideGlyph::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void GuideGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ToolbarGlyph::paint(painter, m_name, QRectF(rect()), m_color, layoutDirection());
}
