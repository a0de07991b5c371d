#pragma once

#include <QProgressBar>

// A source's level in the live transcript band: a flat rounded track with
// the level filled from the leading edge. A new level is drawn with the
// panel's next paint, together with whatever else changed by then, where a
// stock progress bar repaints at once.
class LevelBar : public QProgressBar {
    Q_OBJECT

public:
    using QProgressBar::QProgressBar;

    void setLevel(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
};
