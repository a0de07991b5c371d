#pragma once

#include <QImage>

// The picture of a rounded shape at `size` pixels, put together from
// `corners`, the same shape's picture at its smallest: a square whose middle
// row and column lie `reach` pixels in from each side, outside the rounding.
// Its four corners are copied as they are, its middle row and column
// repeated, which along a straight edge do not change. Copied pixel by pixel:
// a painter would hand a picture this tall to its thread pool.
QImage stretchedCorners(const QImage &corners, int reach, QSize size);

// Cuts `picture` to a rounded shape: each pixel keeps as much of itself as
// the shape stretched from `corners` covers there (its opacity). Only the
// border within `reach` of an edge is touched; the shape covers the rest.
void keepWithinCorners(QImage &picture, const QImage &corners, int reach);

// Lays the shape stretched from `corners` over `picture`, as a painter would
// lay the picture `stretchedCorners` makes, without making it: only the
// border within `reach` of an edge is touched where the shape's middle is
// clear.
void layStretchedCorners(QImage &picture, const QImage &corners, int reach);
