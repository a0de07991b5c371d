/*
 * Draws the brand symbol, either alone or in a row with the product name. The row's font, size and
 * painting are static functions that take the base font, so Brand can draw the same row without
 * creating this widget. Both the size hint and the painting measure through wordmarkSize, which
 * keeps them in step when the font changes.
 */
#include "BrandAsset.h"

#include "DecorativeAccessibility.h"
#include "TesraSymbol.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QString productName()
{
    return QStringLiteral("Tesrano");
}

} // namespace

BrandAsset::BrandAsset(bool wordmark, QWidget *parent) : QWidget(parent), m_wordmark(wordmark)
{
    if (m_wordmark) {
        setAccessibleName(productName());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        hideFromAccessibility(this);
    }
}

QFont BrandAsset::nameFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(23);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    return font;
}

QSize BrandAsset::wordmarkSize(const QFont &base)
{
    const QFontMetrics metrics(nameFont(base));
    return { markSide + markSpacing + metrics.horizontalAdvance(productName()),
             std::max(markSide, metrics.height()) };
}

void BrandAsset::paintWordmark(QPainter &painter, const QRectF &rect, const QColor &color,
                               Qt::LayoutDirection direction, const QFont &base)
{
    const QSizeF row = wordmarkSize(base);
    // A row 100 px wide in a 164 px rectangle starts 32 px in. Nothing is scaled or clipped here,
    // so in a rectangle smaller than the row it overhangs equally on both sides.
    const QRectF box(rect.center().x() - row.width() / 2, rect.center().y() - row.height() / 2,
                     row.width(), row.height());
    const bool leftToRight = direction == Qt::LeftToRight;
    const double markLeft = leftToRight ? box.left() : box.right() - markSide;
    TesraSymbol::paint(
        painter, QRectF(markLeft, box.center().y() - markSide / 2.0, markSide, markSide), color);
    // Taking the mark and its gap (27 + 7 = 34 px) off the row leaves the name's own width, so
    // left alignment fits in both directions.
    const QRectF name = leftToRight ? box.adjusted(markSide + markSpacing, 0, 0, 0)
                                    : box.adjusted(0, 0, -(markSide + markSpacing), 0);
    // The painter belongs to the caller, so its font and pen are put back afterwards.
    painter.save();
    painter.setFont(nameFont(base));
    painter.setPen(color);
    painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, productName());
    painter.restore();
}

QSize BrandAsset::sizeHint() const
{
    return m_wordmark ? wordmarkSize(font()) : QSize(markSide, markSide);
}

void BrandAsset::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = palette().color(foregroundRole());
    if (m_wordmark)
        paintWordmark(painter, rect(), color, layoutDirection(), font());
    else
        TesraSymbol::paint(painter, rect(), color);
}
