#pragma once

#include "guide/common/GridStyle.h"

#include <QPixmap>
#include <QWidget>

class QPainter;

// A grid background filling its widget: the glow, then the grid masked by a
// radial fade. Decorative, opaque and transparent for the mouse. Drawn once
// for each size and then only copied: whatever moves or plays over it repaints
// its own part without drawing the glow and the grid again.
class GridBackground : public QWidget {
    Q_OBJECT

public:
    explicit GridBackground(GridStyle style, QWidget *parent = nullptr);

    // How many times the glow and the grid have been drawn.
    int drawCount() const { return m_drawCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawPicture();
    void paintBand(QPainter &painter, const QRect &exposed) const;

    GridStyle m_style;
    QPixmap m_picture;
    int m_drawCount = 0;
};
