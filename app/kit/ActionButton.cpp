/*
 * Draws a rounded push button with an optional symbol beside its text, in one of two looks.
 * labelWidth() measures symbol, gap and text together; sizeHint() reserves that width plus padding
 * and paintEvent() centres the same width, so a change to the label's layout has to be made in
 * both labelWidth() and paintEvent().
 */
#include "ActionButton.h"

#include "FocusRing.h"
#include "HexColor.h"
#include "Palette.h"
#include "SystemSymbol.h"
#include "Theme.h"
#include "ToolbarGlyph.h"
#include "UntitledIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace {

constexpr int symbolSpacing = 6;

// The label as it is drawn: each "&" marks the character after it, which is
// drawn ("&&" draws one "&"); a last "&" draws nothing.
QString drawnText(const QString &text)
{
    QString drawn;
    drawn.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The increment steps over the marker, so "&Save" gives "Save" and "A&&B" gives "A&B".
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        drawn.append(text.at(i));
    }
    return drawn;
}

} // namespace

ActionButton::ActionButton(const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent), m_look(look)
{
    setText(text);
    QFont labelFont = font();
    labelFont.setPixelSize(14);
    labelFont.setWeight(QFont::DemiBold);
    setFont(labelFont);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setFocusPolicy(Qt::TabFocus);
}

QString ActionButton::literal(QString text)
{
    // Doubles each "&" so that a text from elsewhere shows as written: "R&D" is stored as "R&&D"
    // and drawn as "R&D".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void ActionButton::setLook(Look look)
{
    if (look == m_look)
        return;
    m_look = look;
    // A repaint is enough, as the look does not enter the size; a new symbol does, hence
    // updateGeometry() in setSymbol().
    update();
}

void ActionButton::setSymbol(QString symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = std::move(symbol);
    updateGeometry();
    update();
}

int ActionButton::labelWidth() const
{
    int width = fontMetrics().horizontalAdvance(drawnText(text()));
    // The symbol's box is a square of the font's height: with a height of 17 and a text 60 wide,
    // the label takes 60 + 17 + 6 = 83.
    if (!m_symbol.isEmpty())
        width += fontMetrics().height() + (text().isEmpty() ? 0 : symbolSpacing);
    return width;
}

QSize ActionButton::sizeHint() const
{
    return { labelWidth() + 2 * horizontalPadding,
             std::max(minimumHeight, fontMetrics().height()) };
}

void ActionButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    const bool primary = m_look == Look::primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double opacity = isDown() ? pressedOpacity : 1.0;
    if (!isEnabled())
        opacity *= disabledOpacity;
    painter.setOpacity(opacity);

    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(background, primary ? colorFromHex(Palette::primaryButtonHex) : theme.raised);

    const QColor labelColor = primary ? QColor(Qt::white) : theme.text;
    QRect label((width() - labelWidth()) / 2, 0, labelWidth(), height());
    if (!m_symbol.isEmpty()) {
        const int side = fontMetrics().height();
        QRect box(0, (height() - side) / 2, side, side);
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1: a
        // label ending at pixel 92 puts a box of 17 at 76 to 92.
        box.moveLeft(leftToRight ? label.left() : label.right() - side + 1);
        // "waveform" and the other toolbar names are the kit's own outlines.
        if (const auto outline = ToolbarGlyph::iconFor(m_symbol))
            UntitledIcon::paint(painter, *outline, box, labelColor);
        else
            SystemSymbol::paint(painter, m_symbol, box, labelColor, layoutDirection());
        // The text keeps what the symbol and gap leave of the label, on the trailing side.
        if (leftToRight)
            label.setLeft(box.right() + 1 + symbolSpacing);
        else
            label.setRight(box.left() - 1 - symbolSpacing);
    }
    painter.setPen(labelColor);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    // On the blue fill the accent would vanish: the primary ring is the label's white.
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), 10, primary ? labelColor : theme.accent);
}

QString toString(ActionButton::Look look)
{
    return look == ActionButton::Look::primary ? QStringLiteral("primary")
                                               : QStringLiteral("secondary");
}
