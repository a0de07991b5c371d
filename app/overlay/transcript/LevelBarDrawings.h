#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include <vector>

// What a level bar's drawing depends on besides its level.
struct LevelBarLook {
    QSize size;
    qreal devicePixelRatio = 1;
    QColor track;
    QColor accent;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    bool operator==(const LevelBarLook &) const = default;
};

// A level bar's drawings, one per filled width in device pixels, each drawn
// the first time it shows and kept until the look changes. A bar repaints
// several times a second while listening, and copying its pixels costs a
// fraction of rasterising its two antialiased rounded shapes again.
class LevelBarDrawings {
public:
    const QImage &drawing(const LevelBarLook &look, int filledPixels);

private:
    // The drawing itself, in device pixels at the look's ratio.
    static QImage draw(const LevelBarLook &look, int filledPixels);

    LevelBarLook m_look;
    // By filled pixels; a null image is not drawn yet.
    std::vector<QImage> m_drawings;
};
