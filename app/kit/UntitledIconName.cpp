/*
 * Converts outline names to text and back through one table, so both directions agree.
 */
#include "UntitledIconName.h"

#include <array>
#include <utility>

namespace {

// A new enumerator needs a row here and a higher count. Without its row, toString gives a null
// string and the text is not recognised.
constexpr std::array<std::pair<UntitledIconName, const char16_t *>, 8> names { {
    { UntitledIconName::photo, u"photo" },
    { UntitledIconName::eye, u"eye" },
    { UntitledIconName::eyeOff, u"eyeOff" },
    { UntitledIconName::grid, u"grid" },
    { UntitledIconName::audio, u"audio" },
    { UntitledIconName::language, u"language" },
    { UntitledIconName::monitor, u"monitor" },
    { UntitledIconName::check, u"check" },
} };

} // namespace

QString toString(UntitledIconName name)
{
    for (const auto &[value, text] : names) {
        if (value == name)
            return QString::fromUtf16(text);
    }
    // A value without a row gives a null string.
    return {};
}

std::optional<UntitledIconName> untitledIconNameFromString(const QString &text)
{
    for (const auto &[value, name] : names) {
        if (text == QString::fromUtf16(name))
            return value;
    }
    return std::nullopt;
}
