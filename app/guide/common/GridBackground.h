#pragma once

#include "guide/common/GridStyle.h"

#include <QWidget>

class QPainter;

// A grid background filling its widget: the glow, then the grid masked by a
// radial fade. Decorative and transparent for the mouse.
class GridBackground : public QWidget {
    Q_OBJECT

public:
    explicit GridBackground(GridStyle style, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBand(QPainter &painter, const QRect &exposed) const;

    GridStyle m_style;
};
