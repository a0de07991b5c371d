/*
 * Draws a centred title that adapts to its width. fontFor() picks the size for a given width, and
 * heightForWidth() and the painting both go through it, so the height the layout reserves matches
 * the text that is drawn. Calculations start from fullSize, not from the size last used, so the
 * title grows back when the column widens.
 */
#include "guide/welcome/WelcomeTitle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr double tracking = -1.3;
constexpr int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// At 17 pixels, half of fullSize, the spacing is -0.65.
QFont sized(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    // The tracking shrinks with the letters.
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking * pixels / WelcomeTitle::fullSize);
    return font;
}

} // namespace

WelcomeTitle::WelcomeTitle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guide.welcome.title"));
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    setFont(sized(font, fullSize));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WelcomeTitle::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont WelcomeTitle::fontFor(int width) const
{
    const QFont full = sized(font(), fullSize);
    const int needed = QFontMetrics(full).horizontalAdvance(m_text);
    if (needed <= width || needed == 0)
        return full;
    // A text 400 wide in a width of 300 gives 34 * 300 / 400 = 25.5, so 25 pixels. The least size
    // is 0.65 * 34 = 22.1, rounded up to 23: at a width of 200 the 17 that would fit gives way to
    // 23, and the title wraps.
    const int least = static_cast<int>(std::ceil(leastScale * fullSize));
    const int fitting = static_cast<int>(std::floor(double(fullSize) * width / needed));
    return sized(font(), std::max(least, fitting));
}

QFont WelcomeTitle::fittedFont() const
{
    return fontFor(width());
}

bool WelcomeTitle::wraps() const
{
    return QFontMetrics(fittedFont()).horizontalAdvance(m_text) > width();
}

QRect WelcomeTitle::textBox(const QFont &font, int width) const
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 10000), flags, m_text);
}

int WelcomeTitle::heightForWidth(int width) const
{
    return textBox(fontFor(width), width).height();
}

QSize WelcomeTitle::sizeHint() const
{
    const QFont full = sized(font(), fullSize);
    return { QFontMetrics(full).horizontalAdvance(m_text), QFontMetrics(full).height() };
}

QSize WelcomeTitle::minimumSizeHint() const
{
    // Any width will do: the layout asks heightForWidth() for the height.
    return { 0, QFontMetrics(fontFor(0)).height() };
}

void WelcomeTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = fittedFont();
    painter.setFont(font);
    // The gradient spans the text's own box rather than the widget, so a short title still runs
    // through the whole fade.
    const QRect box = textBox(font, width());
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    QLinearGradient fill(mirrored ? box.right() : box.left(), 0,
                         mirrored ? box.left() : box.right(), 0);
    QColor faint(Qt::white);
    faint.setAlphaF(0.63);
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, faint);
    // Text is drawn with the pen, so the gradient goes in as the pen's brush.
    painter.setPen(QPen(QBrush(fill), 0));
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    // An Arabic title that ends in a Latin name still reads from the right.
    option.setTextDirection(layoutDirection());
    painter.drawText(QRectF(rect()), m_text, option);
}
