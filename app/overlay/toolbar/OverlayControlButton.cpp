#include "overlay/toolbar/OverlayControlButton.h"

#include "overlay/common/OverlayControlStyle.h"

#include "kit/FocusRing.h"
#include "kit/Theme.h"

#include <QEnterEvent>
#include <QPainter>

#include <algorithm>

OverlayControlButton::OverlayControlButton(QWidget *parent) : QAbstractButton(parent)
{
    QFont labelFont = font();
    labelFont.setPointSize(OverlayControlStyle::labelPointSize);
    setFont(labelFont);
    // No fixed minimum: a layout would take it over minimumSizeHint() and
    // squeeze a text label below its longest word.
    // A narrow row may shrink a text label down to its wrapped width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Reached with Tab once the panel has the keyboard; a click never takes
    // the keyboard to the panel.
    setFocusPolicy(Qt::TabFocus);
}

QSize OverlayControlButton::sizeHint() const
{
    const QSize label = text().isEmpty() ? iconSize() : fontMetrics().size(0, text());
    return label.expandedTo({ OverlayControlStyle::minimumSide, OverlayControlStyle::minimumSide });
}

QSize OverlayControlButton::minimumSizeHint() const
{
    if (text().isEmpty())
        return sizeHint();
    int widest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return QSize(widest,
                 fontMetrics()
                     .boundingRect(QRect(0, 0, widest, 0), Qt::TextWordWrap, text())
                     .height())
        .expandedTo({ OverlayControlStyle::minimumSide, OverlayControlStyle::minimumSide });
}

void OverlayControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Theme theme = Theme::of(this);
    OverlayControlStyle::paintFill(painter, rect(), theme.text, isDown(), m_hovered);
    if (!icon().isNull()) {
        QRect iconRect({}, iconSize());
        iconRect.moveCenter(rect().center());
        icon().paint(&painter, iconRect);
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), OverlayControlStyle::cornerRadius, theme.accent);
}

void OverlayControlButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OverlayControlButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
