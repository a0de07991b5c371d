/*
 * Paints a fixed square button in layers: the optional backdrop, the icon, then the focus ring.
 * Colours come from the theme at each paint, so the button stores only its side, backdrop and icon
 * name.
 */
#include "overlay/answer/OverlayIconButton.h"

#include "overlay/common/OverlayControlStyle.h"

#include "kit/FocusRing.h"
#include "kit/OverlayIcon.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

OverlayIconButton::OverlayIconButton(int side, std::optional<Backdrop> backdrop, QWidget *parent)
    : QAbstractButton(parent), m_side(side), m_backdrop(backdrop)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void OverlayIconButton::setIconName(const QString &name)
{
    // Setting the same name again costs no repaint.
    if (name == m_iconName)
        return;
    m_iconName = name;
    update();
}

void OverlayIconButton::setLabel(const QString &label)
{
    if (accessibleName() != label)
        setAccessibleName(label);
    if (toolTip() != label)
        setToolTip(label);
}

void OverlayIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    if (m_backdrop) {
        // A copy, so the backdrop's opacity does not fade the icon drawn in the same colour.
        QColor fill = theme.text;
        fill.setAlphaF(m_backdrop->opacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_backdrop->cornerRadius, m_backdrop->cornerRadius);
        painter.fillPath(shape, fill);
    }
    // The cell keeps its size whatever the button's side; a larger side only adds room around the
    // icon.
    QRectF cell(0, 0, OverlayIcon::cellSide, OverlayIcon::cellSide);
    cell.moveCenter(QRectF(rect()).center());
    OverlayIcon::paint(painter, m_iconName, cell, isEnabled() ? theme.text : theme.secondary,
                       layoutDirection());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()),
                         m_backdrop ? m_backdrop->cornerRadius : OverlayControlStyle::cornerRadius,
                         theme.accent);
}
