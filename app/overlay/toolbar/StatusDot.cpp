/*
 * Draws a small round dot in one of two theme colours. `setAccent` stores the choice and asks for
 * a repaint; the colour itself is looked up while painting.
 */
#include "overlay/toolbar/StatusDot.h"

#include "kit/Theme.h"

#include <QPainter>

namespace {

constexpr int side = 5;

} // namespace

StatusDot::StatusDot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("overlay.status.dot"));
    setFixedSize(side, side);
}

// Setting the same value again costs no repaint.
void StatusDot::setAccent(bool accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_accent ? theme.accent : theme.secondary);
    painter.drawEllipse(QRectF(rect()));
}
