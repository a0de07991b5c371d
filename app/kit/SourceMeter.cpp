/*
 * A widget that shows a title and a state word above a horizontal level bar. The setters store
 * their field and call sync(), which passes the words to the two labels and the accessibility
 * properties and schedules a repaint; paintEvent() then draws the bar from the stored level.
 * Levels are clamped before they are stored, so painting works within 0 to 1. The static helpers
 * hold the wording and the bar geometry and need no widget.
 */
#include "SourceMeter.h"

#include "DecorativeAccessibility.h"
#include "Theme.h"
#include "ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Compared with a strict greater-than: exactly 0.01 still reads as no signal, 0.02 as signal.
constexpr double signalThreshold = 0.01;

double clampedLevel(double value)
{
    // The finiteness test comes first because clamp would let NaN through. It also turns positive
    // infinity into 0, not 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

} // namespace

SourceMeter::SourceMeter(QString title, double value, bool active, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_value(clampedLevel(value)), m_active(active),
      m_titleLabel(new ThemedLabel(ThemedLabel::Role::text, this)),
      m_state(new ThemedLabel(ThemedLabel::Role::secondary, this))
{
    m_titleLabel->setFontSize(12, QFont::Medium);
    m_state->setFontSize(10);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_titleLabel);
    row->addStretch(1);
    row->addWidget(m_state);
    column->addLayout(row);
    // Reserves the strip at the bottom that barRect() paints into, so the text row does not lie
    // over the bar.
    column->addSpacing(barHeight);
    // One element for screen readers: the children are not exposed.
    hideFromAccessibility(m_titleLabel);
    hideFromAccessibility(m_state);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sync();
}

void SourceMeter::setTitle(const QString &title)
{
    m_title = title;
    sync();
}

void SourceMeter::setValue(double value)
{
    const double level = clampedLevel(value);
    // Compares clamped levels, so going from 1.2 to 1.5 counts as no change and skips the repaint.
    if (level == m_value)
        return;
    m_value = level;
    sync();
}

void SourceMeter::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    sync();
}

QString SourceMeter::stateText(double value, bool active)
{
    if (!active)
        return QStringLiteral("Off");
    return clampedLevel(value) > signalThreshold ? QStringLiteral("Signal")
                                                 : QStringLiteral("No signal");
}

QString SourceMeter::spokenState(double value, bool active)
{
    if (!active)
        return QStringLiteral("Off");
    return clampedLevel(value) > signalThreshold ? QStringLiteral("Signal detected")
                                                 : QStringLiteral("No signal");
}

QRectF SourceMeter::fill(const QRectF &track, double value, Qt::LayoutDirection direction)
{
    // On a track 200 wide, 0.25 fills 50, starting at the left edge, or 150 further along when the
    // layout runs right to left.
    const double width = std::max(0.0, track.width() * clampedLevel(value));
    if (direction == Qt::RightToLeft)
        return { track.right() - width, track.top(), width, track.height() };
    return { track.left(), track.top(), width, track.height() };
}

void SourceMeter::sync()
{
    m_titleLabel->showText(m_title);
    m_state->showText(stateText(m_value, m_active));
    setAccessibleName(m_title);
    setAccessibleDescription(spokenState(m_value, m_active));
    update();
}

QRectF SourceMeter::barRect() const
{
    return QRectF(0, height() - barHeight, width(), barHeight);
}

void SourceMeter::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = barRect();
    const double radius = barHeight / 2.0;
    // The track in the raised grey, which the accent level stands out
    // from; that grey is faint on the card, so an edge shows where the
    // track runs.
    painter.setBrush(theme.controlEdge());
    painter.drawRoundedRect(track, radius, radius);
    // Insetting by 1 leaves a ring of the edge colour around a 3 px high grey core.
    const QRectF inner = track.adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth);
    painter.setBrush(theme.raised);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    const QRectF level = fill(track, m_value, layoutDirection());
    if (level.width() <= 0)
        return;
    painter.setBrush(theme.accent);
    // A level 2 px wide gets a horizontal radius of 1, since the full 2.5 would exceed half its
    // width.
    painter.drawRoundedRect(level, std::min(radius, level.width() / 2), radius);
}
