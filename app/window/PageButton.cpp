/*
 * Draws a header button from a symbol and a title, and measures it with the same constants and
 * label font it paints with. The selected flag feeds both sides: it picks the label's weight,
 * which can change the width, and also the fill and the colour. The page is only carried along for
 * the caller; nothing here opens it.
 */
#include "PageButton.h"

#include "kit/FocusRing.h"
#include "kit/OverlayIcon.h"
#include "kit/Theme.h"

#include <QPainter>

#include <utility>

PageButton::PageButton(WorkspacePage page, QString symbol, QWidget *parent)
    : QAbstractButton(parent), m_page(page), m_symbol(std::move(symbol))
{
    setObjectName(QStringLiteral("window.nav.") + toString(page));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PageButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The semibold label can be wider than the normal one, so the layout has to ask for the size
    // again; a repaint alone could leave the title cut.
    updateGeometry();
    update();
}

QFont PageButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    return f;
}

QSize PageButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int width = symbolFrame + spacing + metrics.horizontalAdvance(text());
    const int height = std::max(symbolFrame, metrics.height());
    return { width + 2 * padding, height + 2 * padding };
}

void PageButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.raised);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    const QColor color = m_selected ? theme.accent : theme.secondary;
    const QRect inner = rect().adjusted(padding, padding, -padding, -padding);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // right() is the last pixel inside, hence the + 1. At a width of 100, inner spans 12 to 87:
    // mirrored, the symbol starts at 88 - 16 = 72 and the label ends at 72 - 6 - 1 = 65, which
    // leaves 6 px between them.
    const int symbolLeft = mirrored ? inner.right() + 1 - symbolFrame : inner.left();
    const QRectF cell(symbolLeft, inner.center().y() - symbolFrame / 2.0 + 0.5, symbolFrame,
                      symbolFrame);
    OverlayIcon::paint(painter, m_symbol, cell, color, layoutDirection());
    QRect label = inner;
    if (mirrored)
        label.setRight(symbolLeft - spacing - 1);
    else
        label.setLeft(symbolLeft + symbolFrame + spacing);
    painter.setFont(labelFont());
    painter.setPen(color);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), radius, theme.accent);
}
