/*
 * Draws the page-header wordmark and, unless compact, a tagline below it. The size hint and the
 * painting start from the same fixed box and tagline font, so the space asked for matches what is
 * drawn. BrandAsset paints the wordmark row, centred in the box it is handed; this class only
 * decides where that box and the tagline stand.
 */
#include "Brand.h"

#include "BrandAsset.h"
#include "Theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QString tagline()
{
    return QStringLiteral("AI INTERVIEW ASSISTANT");
}

} // namespace

Brand::Brand(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact)
{
    setAccessibleName(QStringLiteral("Tesrano"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Brand::wordmarkBox() const
{
    return m_compact ? QSize(132, 29) : QSize(164, 36);
}

QFont Brand::taglineFont() const
{
    QFont font = this->font();
    font.setPixelSize(8);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    return font;
}

QRect Brand::taglineRect() const
{
    if (m_compact)
        return {};
    const QFontMetrics metrics(taglineFont());
    const int width = metrics.horizontalAdvance(tagline());
    // Right to left, the text ends at the widget's right edge: 120 px of text in a 164 px widget
    // starts at 44.
    const int left = layoutDirection() == Qt::LeftToRight ? 0 : this->width() - width;
    return { left, wordmarkBox().height() + spacing, width, metrics.height() };
}

QSize Brand::sizeHint() const
{
    const QSize box = wordmarkBox();
    if (m_compact)
        return box;
    const QFontMetrics metrics(taglineFont());
    // The tagline may be wider than the wordmark box, so the wider of the two sets the width; the
    // height is 36 + 5 plus one line of the tagline font.
    return { std::max(box.width(), metrics.horizontalAdvance(tagline())),
             box.height() + spacing + metrics.height() };
}

void Brand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSize box = wordmarkBox();
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    const QRect wordmark(leftToRight ? 0 : width() - box.width(), 0, box.width(), box.height());
    BrandAsset::paintWordmark(painter, wordmark, palette().color(foregroundRole()),
                              layoutDirection(), font());
    if (m_compact)
        return;
    painter.setFont(taglineFont());
    painter.setPen(Theme::of(this).secondary);
    painter.drawText(taglineRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     tagline());
}
