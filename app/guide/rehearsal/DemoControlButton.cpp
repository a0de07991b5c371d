/*
 * Paints a fixed-size square control from a stored state. sync replaces that state, passes the
 * label and enabled flag to the widget and asks for a repaint; paintEvent then picks the tile,
 * ring and glyph strength from it.
 */
#include "guide/rehearsal/DemoControlButton.h"

#include "kit/FocusRing.h"
#include "kit/HexColor.h"
#include "kit/ToolbarGlyph.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// System symbols follow an 18 px font; the kit's outlines keep their box.
constexpr double symbolSide = 18;

} // namespace

DemoControlButton::DemoControlButton(DemoControl control, QWidget *parent)
    : DemoControlButton(QStringLiteral("guide.toolbar.") + toString(control), parent)
{
    // The delegated constructor knows only a name, so the control is recorded here; a button built
    // from a name keeps the state's default.
    m_state.control = control;
}

DemoControlButton::DemoControlButton(const QString &objectName, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
}

void DemoControlButton::sync(const DemoControlState &state)
{
    // The whole state is replaced, control included, so control() afterwards answers with whatever
    // the caller put in.
    m_state = state;
    setToolTip(state.label);
    setAccessibleName(state.label);
    setEnabled(state.enabled);
    update();
}

void DemoControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in on each side leaves a 32 x 32 tile. The highlighted ring's 2 px pen is centred
    // on that edge and so reaches exactly to the widget's border without being cut.
    const QRectF tile = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool highlighted = m_state.highlighted;
    QPainterPath fill;
    const double radius = highlighted ? 5 : 10;
    fill.addRoundedRect(tile, radius, radius);
    if (highlighted) {
        QPainterPath glow;
        glow.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(glow, white(0.25 * 0.4));
    }
    painter.fillPath(fill, white(highlighted ? 0.15 : 0.04));
    if (highlighted) {
        QPainterPath ring;
        ring.addRoundedRect(tile, 5, 5);
        painter.setPen(QPen(white(0.95), 2));
        painter.drawPath(ring);
    }
    const double glyph
        = ToolbarGlyph::iconFor(m_state.symbol) ? ToolbarGlyph::outlineSide : symbolSide;
    // An 18 px symbol in the 34 px tile gets a margin of (34 - 18) / 2 = 8 on each side.
    const QRectF box((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph);
    ToolbarGlyph::paint(painter, m_state.symbol, box, white(isEnabled() ? 0.95 : 0.5),
                        layoutDirection());
    // Blue, so it is not taken for the white ring of the highlighted control.
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), 6, colorFromHex(0x91BCFA));
}
