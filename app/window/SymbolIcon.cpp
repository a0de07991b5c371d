/*
 * Paints a named symbol across the whole of a fixed square and keeps the widget out of
 * accessibility. Name and role are stored, and a change to either schedules a repaint that
 * resolves the colour again.
 */
#include "SymbolIcon.h"

#include "kit/DecorativeAccessibility.h"
#include "kit/OverlayIcon.h"
#include "kit/Theme.h"

#include <QPainter>

#include <utility>

SymbolIcon::SymbolIcon(QString name, int side, ThemedLabel::Role role, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_role(role)
{
    setFixedSize(side, side);
    hideFromAccessibility(this);
}

void SymbolIcon::setName(QString name)
{
    if (name == m_name)
        return;
    m_name = std::move(name);
    update();
}

void SymbolIcon::setRole(ThemedLabel::Role role)
{
    // Setting the same role again costs no repaint, so callers may set it on every sync.
    if (role == m_role)
        return;
    m_role = role;
    update();
}

// Looks the theme up on each call instead of caching a colour, so paintEvent uses the theme as it
// is then.
QColor SymbolIcon::color() const
{
    const Theme theme = Theme::of(this);
    switch (m_role) {
    case ThemedLabel::Role::text:
        return theme.text;
    case ThemedLabel::Role::secondary:
        return theme.secondary;
    case ThemedLabel::Role::accent:
        return theme.accent;
    case ThemedLabel::Role::warning:
        return theme.warning;
    }
    return theme.text;
}

void SymbolIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    OverlayIcon::paint(painter, m_name, QRectF(rect()), color(), layoutDirection());
}
