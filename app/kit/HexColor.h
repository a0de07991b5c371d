#pragma once

#include <QColor>

#include <cstdint>

// A fixed, opaque sRGB colour from a 0xRRGGBB value; bits 24 to 31 are
// ignored. For colours that do not follow the scheme (the primary button's
// blue, the panel's tints).
QColor colorFromHex(std::uint32_t hex);
