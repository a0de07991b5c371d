#pragma once

#include "ColorScheme.h"

#include <QColor>

#include <cstdint>

// A colour with one 0xRRGGBB value for each scheme, resolved where it is
// drawn. Views do not resolve these themselves: they read a `Theme`.
struct AdaptiveColor {
    std::uint32_t dark;
    std::uint32_t light;

    QColor resolve(ColorScheme scheme) const;
};

// The eight colours every view shares (dark value, light value).
namespace Palette {

inline constexpr AdaptiveColor background { 0x101113, 0xF5F6F8 };
inline constexpr AdaptiveColor surface { 0x202226, 0xFFFFFF };
inline constexpr AdaptiveColor raised { 0x2D3035, 0xE9ECF1 };
inline constexpr AdaptiveColor text { 0xF4F5F7, 0x17191E };
inline constexpr AdaptiveColor secondary { 0xB1B5BF, 0x5A616D };
inline constexpr AdaptiveColor accent { 0x8BB7FF, 0x245AB6 };
inline constexpr AdaptiveColor border { 0x41454E, 0xC9CFD9 };
inline constexpr AdaptiveColor warning { 0xE8C38A, 0x805514 };

// The fill of the primary ActionButton, the same blue in both schemes.
inline constexpr std::uint32_t primaryButtonHex = 0x386FC6;

} // namespace Palette
