/*
 * Paints one symbol in the middle of a fixed square, all of which takes the click. The setters
 * store a symbol or role and schedule a repaint; the role becomes a colour only while painting,
 * from the theme looked up then.
 */
#include "SymbolButton.h"

#include "kit/FocusRing.h"
#include "kit/OverlayIcon.h"
#include "kit/Theme.h"

#include <QPainter>

#include <utility>

namespace {

QColor roleColor(const Theme &theme, ThemedLabel::Role role)
{
    switch (role) {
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

} // namespace

SymbolButton::SymbolButton(QString symbol, int side, ThemedLabel::Role role, QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_side(side), m_role(role)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
}

void SymbolButton::setSymbol(QString symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = std::move(symbol);
    update();
}

void SymbolButton::setRole(ThemedLabel::Role role)
{
    m_role = role;
    update();
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity stays set for the rest of the paint, so the focus ring dims with the symbol.
    if (isDown())
        painter.setOpacity(0.6);
    // The symbol keeps its usual size in the middle of the larger hit area.
    constexpr double cell = 22;
    // A side of 32 gives an offset of 5, so the symbol spans 5 to 27. Below 22 the offset turns
    // negative and the widget's edges clip the symbol.
    const QRectF box((width() - cell) / 2, (height() - cell) / 2, cell, cell);
    OverlayIcon::paint(painter, m_symbol, box, roleColor(Theme::of(this), m_role),
                       layoutDirection());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), 8, Theme::of(this).accent);
}
