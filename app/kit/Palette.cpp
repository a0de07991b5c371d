/*
 * Picks one of the two hex values; any scheme but dark gets the light one.
 */
#include "Palette.h"

#include "HexColor.h"

QColor AdaptiveColor::resolve(ColorScheme scheme) const
{
    return colorFromHex(scheme == ColorScheme::dark ? dark : light);
}
