#pragma once

#include <QString>

class QPainter;
class QRectF;
class QColor;

// The kit's own drawings for the symbol names the views use beyond its eight
// outlines ("stop.fill", "chevron.down", "doc.on.doc", …). Drawn on a 24-unit
// grid with lines that scale with the box, like a symbol that follows its
// font. No icon theme is involved.
namespace SystemSymbol {

bool isKnown(const QString &name);

// Draws the symbol fitted and centred in `box`. "forward" and "backward"
// symbols point the way the layout direction reads. An unknown name draws
// nothing.
void paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &color,
           Qt::LayoutDirection direction = Qt::LeftToRight);

} // namespace SystemSymbol
