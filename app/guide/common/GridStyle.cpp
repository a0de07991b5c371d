/*
 * Supplies the two ready-made looks of the guide's dark grid backgrounds and works out where a
 * grid's lines fall. Both looks fill GridStyle by position, so a field moved or inserted in the
 * struct shifts the values here.
 */
#include "guide/common/GridStyle.h"

#include "kit/HexColor.h"

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

GridStyle GridStyle::onboarding()
{
    return { colorFromHex(0x192126),
             colorFromHex(0x0A0D0F),
             { 0.5, 0.5 },
             20,
             500,
             28,
             white(0.04),
             0.5,
             { 0.5, 0.5 },
             80,
             480 };
}

GridStyle GridStyle::welcome()
{
    return { colorFromHex(0x182024),
             colorFromHex(0x070A0B),
             { 0.5, 0.43 },
             0,
             530,
             30,
             white(0.045),
             0.6,
             { 0.5, 0.4 },
             50,
             510 };
}

QList<double> gridLines(double extent, double spacing)
{
    QList<double> lines;
    if (spacing <= 0)
        return lines;
    // Positions are products, not a running sum, so rounding does not pile up: extent 56 at
    // spacing 28 gives 0 and 28.
    for (int i = 0; i * spacing < extent; ++i)
        lines.append(i * spacing);
    return lines;
}
