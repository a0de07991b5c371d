#pragma once

#include "kit/Theme.h"
#include "overlay/transcript/LevelBarDrawings.h"

#include <QWidget>

#include <functional>
#include <optional>

// A source's level in the live transcript band: a flat rounded track with
// the level filled from the leading edge. It changes several times a second
// while listening, so it is a plain widget: no signals, no style, no text,
// and no paint of its own asked: its owner asks it of the bars whose drawing
// changed. Screen readers meet it as a progress bar whose value is
// the level.
class LevelBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int steps = 1000;
    // How strongly the empty track shows the text colour through to the band.
    static constexpr double trackOpacity = 0.3;

    explicit LevelBar(QWidget *parent = nullptr);

    // 0 … steps.
    int level() const { return m_level; }
    // Whether the bar's drawing changed; the caller repaints the bar. The
    // fill ends on whole device pixels, so a level that moves within a pixel
    // keeps the drawing: a microphone's room noise moves it at every refresh.
    bool setLevel(int level);

    // Paints into the painter, in the widget's coordinates, what lies under
    // the widget. Given it, the bar paints its ground itself and is opaque to
    // the window: a new level paints the bar alone, not every widget over
    // the panel's translucent glass down to it, which several times a second
    // costs more than the bar. Empty, the bar is see-through again.
    using Ground = std::function<void(QPainter &, const QWidget &)>;
    void setGround(Ground ground);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // How many device pixels of the track `level` fills.
    int filledPixels(int level) const;

    int m_level = 0;
    // The ratio of the last paint: asking the widget walks up to its screen
    // on every level, and a new ratio repaints the whole window anyway.
    qreal m_devicePixelRatio = 1;
    LevelBarDrawings m_drawings;
    Ground m_ground;
    // Looked up at the first paint after the palette changes: a new scheme
    // or another parent always brings a new palette, and the lookup walks up
    // the parents for every paint otherwise.
    std::optional<Theme> m_theme;
};
