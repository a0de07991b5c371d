/*
 * Gives each glass band its colour and opacity, and turns bands into names and back. Reading a
 * name compares it with what toString() gives for the listed bands, so the names are written in
 * one place only.
 */
#include "OverlayGlass.h"

#include <QRgb>

namespace {

struct Tint {
    QRgb light;
    QRgb dark;
    double opacity;
};

Tint tintOf(OverlayGlass::Band band)
{
    switch (band) {
    case OverlayGlass::Band::composer:
        return { 0xF2F2F2, 0x747476, 0.62 };
    case OverlayGlass::Band::toolbar:
        return { 0xDADADA, 0x101112, 0.72 };
    case OverlayGlass::Band::answer:
        break;
    }
    // Also the result for a value outside the enumeration.
    return { 0xE8E8E8, 0x222325, 0.58 };
}

} // namespace

QColor OverlayGlass::tint(Band band, bool light, bool reduceTransparency)
{
    const Tint tint = tintOf(band);
    // The table's colours carry no alpha: fromRgb() ignores it and yields an opaque colour, so the
    // opacity has to be set afterwards.
    QColor colour = QColor::fromRgb(light ? tint.light : tint.dark);
    colour.setAlphaF(reduceTransparency ? 1.0 : tint.opacity);
    return colour;
}

QString toString(OverlayGlass::Band band)
{
    switch (band) {
    case OverlayGlass::Band::composer:
        return QStringLiteral("composer");
    case OverlayGlass::Band::answer:
        return QStringLiteral("answer");
    case OverlayGlass::Band::toolbar:
        return QStringLiteral("toolbar");
    }
    return {};
}

std::optional<OverlayGlass::Band> overlayGlassBandFromString(const QString &text)
{
    for (const OverlayGlass::Band band : OverlayGlass::allBands) {
        if (toString(band) == text)
            return band;
    }
    return std::nullopt;
}
