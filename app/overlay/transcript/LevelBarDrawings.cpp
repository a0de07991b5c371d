/*
 * Caches a level bar's images by filled width, so a repeated level costs a lookup instead of a
 * drawing. `drawing` drops the cache when the look changes, finds the slot for the width and calls
 * `draw` only if that slot is still null. The returned reference points into the cache, so it
 * holds only until a call with another look clears it.
 */
#include "overlay/transcript/LevelBarDrawings.h"

#include "kit/SourceMeter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

const QImage &LevelBarDrawings::drawing(const LevelBarLook &look, int filledPixels)
{
    if (!(look == m_look)) {
        m_look = look;
        m_drawings.clear();
    }
    const int trackPixels
        = static_cast<int>(std::lround(look.size.width() * look.devicePixelRatio));
    // A track 36 wide at ratio 2 has 72 device pixels and so 73 slots, 0 to 72; a request for 80
    // is clamped to 72.
    const auto index = static_cast<std::size_t>(std::clamp(filledPixels, 0, trackPixels));
    if (m_drawings.size() <= index)
        m_drawings.resize(static_cast<std::size_t>(trackPixels) + 1);
    QImage &drawing = m_drawings[index];
    if (drawing.isNull())
        drawing = draw(look, static_cast<int>(index));
    return drawing;
}

QImage LevelBarDrawings::draw(const LevelBarLook &look, int filledPixels)
{
    QImage image(look.size * look.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(QPointF(), QSizeF(look.size));
    const double radius = track.height() / 2;
    painter.setBrush(look.track);
    painter.drawRoundedRect(track, radius, radius);
    // Turns device pixels back into a share of the track, 18 of 72 being 0.25; a track of no width
    // gives 0 rather than a division by zero.
    const double trackPixels = track.width() * look.devicePixelRatio;
    const QRectF fill = SourceMeter::fill(track, trackPixels > 0 ? filledPixels / trackPixels : 0,
                                          look.direction);
    if (fill.width() > 0) {
        painter.setBrush(look.accent);
        // A fill narrower than the track's rounding gets a smaller horizontal radius: at height 6
        // the radius is 3, but a fill 4 wide uses 2.
        painter.drawRoundedRect(fill, std::min(radius, fill.width() / 2), radius);
    }
    return image;
}
