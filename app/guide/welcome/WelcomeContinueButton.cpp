/*
 * Paints a push button entirely by hand on top of QAbstractButton, which supplies the clicks, the
 * text and the enabled state. The size hint and the painting share the same constants and font
 * metrics, so label, gap and chevron fit the width asked for. Painting goes from back to front:
 * shadow, gradient, outline, label, chevron, then focus ring.
 */
#include "guide/welcome/WelcomeContinueButton.h"

#include "kit/FocusRing.h"
#include "kit/HexColor.h"
#include "kit/SystemSymbol.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int chevronSide = 12;
constexpr int gap = 12;
constexpr int shadowDrop = 5;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

} // namespace

WelcomeContinueButton::WelcomeContinueButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("guide.welcome.continue"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    setFont(font);
}

QSize WelcomeContinueButton::sizeHint() const
{
    // A label 60 wide asks for 60 + 12 + 12 + 48 = 132 by 46 + 5 = 51, the extra 5 leaving room
    // for the shadow.
    return { fontMetrics().horizontalAdvance(text()) + gap + chevronSide + 48,
             height + shadowDrop };
}

QSize WelcomeContinueButton::minimumSizeHint() const
{
    return sizeHint();
}

void WelcomeContinueButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // `height` is the class's constant 46, which hides QWidget::height(). The 0.6 inset is half
    // the 1.2 pen, so the outline isn't cut off at the edges.
    const QRectF body = QRectF(0, 0, width(), height).adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);

    QColor shadow = colorFromHex(0x5897EF);
    shadow.setAlphaF(0.12);
    painter.fillPath(shape.translated(0, shadowDrop), shadow);
    QLinearGradient fill(mirrored ? body.topRight() : body.topLeft(),
                         mirrored ? body.bottomLeft() : body.bottomRight());
    fill.setColorAt(0, colorFromHex(0x4D83EA));
    fill.setColorAt(1, colorFromHex(0x91BFF1));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(white(0.57), 1.2));
    painter.drawPath(shape);

    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int whole = textWidth + gap + chevronSide;
    // In a width of 300 with a label 60 wide, `left` is 108: the chevron starts at 180, or
    // mirrored at 108 with the label at 132.
    const double left = (width() - whole) / 2.0;
    const QRectF textBox(mirrored ? left + chevronSide + gap : left, 0, textWidth, height);
    const QRectF chevron(mirrored ? left : left + textWidth + gap, (height - chevronSide) / 2.0,
                         chevronSide, chevronSide);
    painter.setPen(Qt::white);
    painter.drawText(textBox, Qt::AlignCenter, text());
    SystemSymbol::paint(painter, QStringLiteral("chevron.forward"), chevron, Qt::white,
                        layoutDirection());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, body.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5,
                         colorFromHex(0x0A0B0C));
}
