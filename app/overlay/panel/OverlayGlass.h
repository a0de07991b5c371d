#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// The tinted, partly see-through fill behind each row of the panel. A plain
// colour: no blur, border or shape of its own.
namespace OverlayGlass {

enum class Band { composer, answer, toolbar };

inline constexpr std::array<Band, 3> allBands { Band::composer, Band::answer, Band::toolbar };

// The band's tint for the light or dark scheme. With reduced transparency it
// is opaque.
QColor tint(Band band, bool light, bool reduceTransparency);

// What lies under the tint: the scheme's window background, opaque without a
// compositor, else strong enough that the band's text keeps 4.5:1 (and its
// symbols 3:1) over any desktop. Over a dark desktop the band looks as its
// tint alone would.
QColor backing(Band band, bool light, bool composited);

} // namespace OverlayGlass

QString toString(OverlayGlass::Band band);
std::optional<OverlayGlass::Band> overlayGlassBandFromString(const QString &text);
