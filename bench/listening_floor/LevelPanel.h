#pragma once

#include "Conversion.h"

#include <QWidget>

#include <array>
#include <vector>

// The floating panel: a translucent, always-on-top window showing a level
// bar for each track. A track's level is worked out from its frames at most
// once per 0.08 s of frame time, and the bars whose drawing changed are
// painted at once, together, in the pass that brought the frames.
class LevelPanel : public QWidget {
    Q_OBJECT

public:
    LevelPanel();

    void showLevels(const std::vector<Frame> &frames);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Bar;

    std::array<Bar *, 2> m_bars {};
    std::array<double, 2> m_meteredAt {};
};
