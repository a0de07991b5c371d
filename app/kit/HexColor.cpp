/*
 * Splits the value into bytes: 0x386FC6 gives 56, 111, 198.
 */
#include "HexColor.h"

QColor colorFromHex(std::uint32_t hex)
{
    return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}
