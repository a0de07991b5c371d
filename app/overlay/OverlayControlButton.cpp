/*
 * Paints a button by hand in the overlay control style: a fill that depends on the pressed and
 * hovered state, then the icon or, without one, the text. Entering and leaving only flip the hover
 * flag and ask for a repaint, so the look is decided in the paint handler alone.
 */
#include "OverlayControlButton.h"

#include "OverlayControlStyle.h"

#include "kit/Theme.h"

#include <QEnterEvent>
#include <QPainter>

OverlayControlButton::OverlayControlButton(QWidget *parent) : QAbstractButton(parent)
{
    QFont labelFont = font();
    labelFont.setPointSize(OverlayControlStyle::labelPointSize);
    setFont(labelFont);
    setMinimumSize(OverlayControlStyle::minimumSide, OverlayControlStyle::minimumSide);
}

QSize OverlayControlButton::sizeHint() const
{
    // The text is measured when there is one, even though painting prefers the icon. Width and
    // height are raised to the minimum separately, so a long label widens the button without
    // making it taller.
    const QSize label = text().isEmpty() ? iconSize() : fontMetrics().size(0, text());
    return label.expandedTo({ OverlayControlStyle::minimumSide, OverlayControlStyle::minimumSide });
}

QSize OverlayControlButton::minimumSizeHint() const
{
    return sizeHint();
}

void OverlayControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OverlayControlStyle::paintFill(painter, rect(), Theme::of(this).text, isDown(), m_hovered);
    if (!icon().isNull()) {
        QRect iconRect({}, iconSize());
        iconRect.moveCenter(rect().center());
        icon().paint(&painter, iconRect);
        return;
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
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
