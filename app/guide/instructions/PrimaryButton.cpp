/*
 * Draws and sizes a push button whose look follows its enabled state. setReady turns readiness
 * into the widget's enabled flag, so one call both blocks clicks and picks the colours, and
 * paintEvent reads that flag back instead of keeping a second one. The label and chevron are
 * placed by hand as one centred group, mirrored for right-to-left layouts.
 */
#include "guide/instructions/PrimaryButton.h"

#include "kit/FocusRing.h"
#include "kit/HexColor.h"
#include "kit/SystemSymbol.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int chevronSide = 12;
constexpr int gap = 10;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

} // namespace

PrimaryButton::PrimaryButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("guide.primary"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    setFont(font);
}

void PrimaryButton::setReady(bool ready)
{
    if (ready == isEnabled())
        return;
    setEnabled(ready);
    update();
}

QSize PrimaryButton::sizeHint() const
{
    // The 48 here is spare width around the content, not the button's height: a label 80 wide asks
    // for 80 + 12 + 10 + 48 = 150.
    return { fontMetrics().horizontalAdvance(text()) + chevronSide + gap + 48, height };
}

QSize PrimaryButton::minimumSizeHint() const
{
    return { 120, height };
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool ready = isEnabled();
    // Room for the shadow below the body.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);

    if (ready) {
        QColor shadow = colorFromHex(0x0A84FF);
        shadow.setAlphaF(0.16);
        painter.fillPath(shape.translated(0, 4), shadow);
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    // While not ready both stops get the same colour, so the gradient comes out as one flat tint.
    fill.setColorAt(0, ready ? colorFromHex(0x4D85EA) : white(0.02));
    fill.setColorAt(1, ready ? colorFromHex(0x92C3F5) : white(0.02));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(white(ready ? 0.5 : 0.1), 1));
    painter.drawPath(shape);

    const QColor ink = white(ready ? 1 : 0.3);
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int whole = textWidth + gap + chevronSide;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // At width 200 with a label 60 wide, the group is 82 and starts at 59: label 59 to 119,
    // chevron 129 to 141. Mirrored, the chevron takes 59 to 71 and the label 81 to 141.
    const double left = (width() - whole) / 2.0;
    const QRectF textBox(mirrored ? left + chevronSide + gap : left, 0, textWidth, height);
    const QRectF chevron(mirrored ? left : left + textWidth + gap, (height - chevronSide) / 2.0,
                         chevronSide, chevronSide);
    painter.setPen(ink);
    painter.drawText(textBox, Qt::AlignCenter, text());
    SystemSymbol::paint(painter, QStringLiteral("chevron.forward"), chevron, ink,
                        layoutDirection());
    // Inside the white outline, in the guide's near-black: it stands out on
    // both ends of the blue.
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, body.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5,
                         colorFromHex(0x0A0B0C));
}
