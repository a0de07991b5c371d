/*
 * Draws a named icon through one static function, which the widget's own paint event uses and
 * which other painting code can call without creating a widget. The colour comes from the palette
 * at paint time, so none is stored.
 */
#include "OverlayIcon.h"

#include "DecorativeAccessibility.h"
#include "SystemSymbol.h"
#include "ToolbarGlyph.h"
#include "UntitledIcon.h"

#include <QPainter>

#include <utility>

OverlayIcon::OverlayIcon(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
{
    setFixedSize(cellSide, cellSide);
    hideFromAccessibility(this);
}

void OverlayIcon::paint(QPainter &painter, const QString &name, const QRectF &cell,
                        const QColor &color, Qt::LayoutDirection direction)
{
    // A name the kit knows wins over the system symbol, and is drawn the same in both layout
    // directions.
    if (const auto icon = ToolbarGlyph::iconFor(name)) {
        UntitledIcon::paint(painter, *icon, cell, color);
        return;
    }
    // (22 - 18) / 2 leaves 2 px on each side.
    const double inset = (cellSide - symbolSide) / 2.0;
    SystemSymbol::paint(painter, name, cell.adjusted(inset, inset, -inset, -inset), color,
                        direction);
}

void OverlayIcon::setName(QString name)
{
    if (name == m_name)
        return;
    m_name = std::move(name);
    update();
}

void OverlayIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_name, QRectF(0, 0, cellSide, cellSide), palette().color(foregroundRole()),
          layoutDirection());
}
