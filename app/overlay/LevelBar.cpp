#include "LevelBar.h"

#include "kit/SourceMeter.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>

void LevelBar::setLevel(int value)
{
    if (value == this->value())
        return;
    // A stock progress bar repaints synchronously for a new value; on a
    // translucent panel each such paint is a round trip to the X server.
    setUpdatesEnabled(false);
    setValue(value);
    setUpdatesEnabled(true);
}

void LevelBar::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    painter.setBrush(theme.raised);
    painter.drawRoundedRect(track, radius, radius);
    const int span = maximum() - minimum();
    const double level = span > 0 ? double(value() - minimum()) / span : 0;
    const QRectF fill = SourceMeter::fill(track, level, layoutDirection());
    if (fill.width() <= 0)
        return;
    painter.setBrush(theme.accent);
    painter.drawRoundedRect(fill, std::min(radius, fill.width() / 2), radius);
}
