/*
 * Measures the loudness of converted frames and shows it with as little painting as possible.
 * showLevels() picks the frames to measure, each Bar reports whether its fill moved by a whole
 * pixel, and one repaint() covers the bars that did. Widgets belong to the GUI thread while
 * Conversion calls `ready` on its worker, so the caller has to carry the frames across.
 */
#include "LevelPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double meterInterval = 0.08;
constexpr double meterGain = 5.0;
constexpr double cornerRadius = 16;
constexpr int steps = 1000;

// The root mean square on a scale of 0 to 1. Empty data gives 0, as the divisor is at least 1.
double rms(const QByteArray &pcm)
{
    const qsizetype count = pcm.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, pcm.constData() + 2 * i, sizeof sample);
        const double level = sample / 32768.0;
        sum += level * level;
    }
    return std::sqrt(sum / double(std::max<qsizetype>(count, 1)));
}

} // namespace

// A flat rounded track with the level filled from the left, in whole pixels.
class LevelPanel::Bar : public QWidget {
public:
    using QWidget::QWidget;

    // Whether the drawing changed.
    bool setLevel(int level)
    {
        // Levels are compared as drawn: on a 36-pixel bar 500 and 510 both fill 18 pixels, but 520
        // fills 19.
        const bool changed = filled(level) != filled(m_level);
        m_level = level;
        return changed;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const double radius = track.height() / 2;
        painter.setBrush(QColor(255, 255, 255, 77));
        painter.drawRoundedRect(track, radius, radius);
        if (const int width = filled(m_level); width > 0) {
            painter.setBrush(QColor(0x0a, 0x84, 0xff));
            // A fill narrower than the bar's rounding gets a smaller horizontal radius, so 2
            // pixels use 1 and not 3.
            painter.drawRoundedRect(QRectF(0, 0, width, track.height()),
                                    std::min(radius, width / 2.0), radius);
        }
    }

private:
    int filled(int level) const { return int(std::lround(width() * double(level) / steps)); }

    int m_level = 0;
};

LevelPanel::LevelPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Listening floor"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(40, 40, 480, 112);
    for (int track = 0; track < 2; ++track) {
        m_bars[std::size_t(track)] = new Bar(this);
        m_bars[std::size_t(track)]->setGeometry(40 + 64 * track, 18, 36, 6);
    }
}

void LevelPanel::showLevels(const std::vector<Frame> &frames)
{
    // -1 marks a track with no new measurement in this call, whose bar is left alone.
    std::array<int, 2> levels { -1, -1 };
    for (const Frame &frame : frames) {
        double &last = m_meteredAt[std::size_t(frame.track)];
        // Frames 0.043 s apart are measured every second time, since 0.043 is within the interval
        // and 0.086 is past it.
        if (frame.timestamp - last <= meterInterval)
            continue;
        last = frame.timestamp;
        // An rms of 0.1 gives 500 of 1000 steps, and 0.2 or more fills the bar.
        levels[std::size_t(frame.track)] = int(std::min(1.0, rms(frame.pcm) * meterGain) * steps);
    }
    QRegion changed;
    for (std::size_t track = 0; track < 2; ++track)
        if (levels[track] >= 0 && m_bars[track]->setLevel(levels[track]))
            changed += m_bars[track]->geometry();
    if (!changed.isEmpty())
        repaint(changed);
}

void LevelPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QColor glass(28, 28, 30, 200);
    const QRect dirty = event->rect();
    const int corner = int(std::ceil(cornerRadius));
    // An area clear of the corner columns, or of the corner rows, can't touch the rounding, so a
    // plain fill does. The bars, at rows 18 to 23, lie below the top 16 and take this path.
    if (rect().adjusted(corner, 0, -corner, 0).contains(dirty)
        || rect().adjusted(0, corner, 0, -corner).contains(dirty)) {
        painter.fillRect(dirty, glass);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect(), cornerRadius, cornerRadius);
    painter.fillPath(shape, glass);
}
