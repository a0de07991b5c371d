/*
 * A capsule-shaped text label that sizes itself from its font and text and derives its fill and
 * outline from one base colour, looked up afresh at each paint.
 */
#include "Tag.h"

#include "Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

constexpr int horizontalPadding = 9;
constexpr int verticalPadding = 5;

} // namespace

Tag::Tag(QString text, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_color(std::move(color))
{
    QFont tagFont = font();
    tagFont.setPixelSize(11);
    tagFont.setWeight(QFont::Medium);
    // Set on the widget so that sizeHint() measures with the same font the painter uses.
    setFont(tagFont);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

void Tag::setText(QString text)
{
    m_text = std::move(text);
    setAccessibleName(m_text);
    // The width follows the text, so the layout has to ask for the size again; a colour change
    // needs only a repaint.
    updateGeometry();
    update();
}

QColor Tag::color() const
{
    return m_color.value_or(Theme::of(this).accent);
}

void Tag::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

QSize Tag::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(m_text) + 2 * horizontalPadding,
             fontMetrics().height() + 2 * verticalPadding };
}

void Tag::paintEvent(QPaintEvent *)
{
    const QColor base = color();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QColor fill = base;
    // Replaces the base colour's own alpha; the text keeps it.
    fill.setAlphaF(0.1);
    QColor outline = base;
    outline.setAlphaF(0.22);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setPen(base);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
