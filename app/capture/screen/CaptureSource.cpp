/*
 * Finds out which kind of source a record holds and converts kinds to and from text. Both
 * conversions walk one table, so a name written by one is read back by the other.
 */
#include "CaptureSource.h"

#include <array>
#include <utility>

namespace {

constexpr std::array names {
    std::pair { CaptureSource::Kind::window, "window" },
    std::pair { CaptureSource::Kind::display, "display" },
    std::pair { CaptureSource::Kind::application, "application" },
};

} // namespace

CaptureSource::Kind CaptureSource::kind() const
{
    if (std::holds_alternative<ShareableWindow>(record))
        return Kind::window;
    if (std::holds_alternative<ShareableDisplay>(record))
        return Kind::display;
    // Of the variant's three alternatives, ApplicationOnDisplay is what remains here.
    return Kind::application;
}

QString toString(CaptureSource::Kind kind)
{
    for (const auto &[value, name] : names) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<CaptureSource::Kind> captureSourceKindFromString(const QString &text)
{
    for (const auto &[value, name] : names) {
        // The match is exact and case-sensitive: "Window" gives nullopt.
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}
