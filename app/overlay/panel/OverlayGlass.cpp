/*
 * Works out the two colours painted behind a panel band, a backing and a tint over it, from fixed
 * values chosen by band and scheme. The tables keep colour and strength apart; the public
 * functions join them, at full strength when transparency is reduced (the tint) or no compositor
 * runs (the backing). The name functions turn bands into text and back.
 */
#include "overlay/panel/OverlayGlass.h"

#include "kit/Palette.h"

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
    return { 0xE8E8E8, 0x222325, 0.58 };
}

// Worked out against white, black and pure colours behind the panel: the dark
// composer's mid-grey tint needs all of it.
double backingOpacity(OverlayGlass::Band band, bool light)
{
    switch (band) {
    case OverlayGlass::Band::composer:
        return light ? 0.8 : 1.0;
    case OverlayGlass::Band::toolbar:
        return light ? 0.95 : 0.6;
    case OverlayGlass::Band::answer:
        break;
    }
    return light ? 0.85 : 0.7;
}

} // namespace

QColor OverlayGlass::tint(Band band, bool light, bool reduceTransparency)
{
    const Tint tint = tintOf(band);
    // fromRgb ignores the alpha bits, which the table's values leave at zero, so the strength has
    // to be set afterwards.
    QColor colour = QColor::fromRgb(light ? tint.light : tint.dark);
    colour.setAlphaF(reduceTransparency ? 1.0 : tint.opacity);
    return colour;
}

QColor OverlayGlass::backing(Band band, bool light, bool composited)
{
    QColor colour = Palette::background.resolve(light ? ColorScheme::light : ColorScheme::dark);
    // In the dark toolbar 0.6 here and 0.72 in the tint let 0.4 x 0.28, about 11 percent, of the
    // desktop through.
    colour.setAlphaF(composited ? backingOpacity(band, light) : 1.0);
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
    // Matches exactly, case included; other text, empty text too, gives nothing.
    for (const OverlayGlass::Band band : OverlayGlass::allBands) {
        if (toString(band) == text)
            return band;
    }
    return std::nullopt;
}
