/*
 * Draws its label as bare text and sizes itself from that same text. The role picks the theme
 * colour at paint time, while the pressed and disabled states change only the opacity.
 */
#include "TextButton.h"

#include "kit/FocusRing.h"
#include "kit/Theme.h"

#include <QPainter>

TextButton::TextButton(ThemedLabel::Role role, int pixelSize, QWidget *parent)
    : QAbstractButton(parent), m_role(role), m_pixelSize(pixelSize)
{
    setCursor(Qt::PointingHandCursor);
}

// Shared by sizeHint and paintEvent, so the text is measured in the font it is drawn with;
// separate fonts could clip it.
QFont TextButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(m_pixelSize);
    return f;
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // The extra 4 leaves 2 pixels on each side of the centred text: a label 50 by 16 asks for 54
    // by 20.
    return { metrics.horizontalAdvance(text()) + 4, metrics.height() + 4 };
}

void TextButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QColor color = theme.text;
    switch (m_role) {
    case ThemedLabel::Role::text:
        break;
    case ThemedLabel::Role::secondary:
        color = theme.secondary;
        break;
    case ThemedLabel::Role::accent:
        color = theme.accent;
        break;
    case ThemedLabel::Role::warning:
        color = theme.warning;
        break;
    }
    QPainter painter(this);
    if (isDown())
        painter.setOpacity(0.6);
    else if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setFont(labelFont());
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), 6, theme.accent);
}
