/*
 * Converts between the colour scheme and its lowercase names, matching case exactly. An unknown
 * name gives no value from colorSchemeFromString, while colorSchemeForAppearance settles on dark.
 */
#include "ColorScheme.h"

QString toString(ColorScheme scheme)
{
    switch (scheme) {
    case ColorScheme::dark:
        return QStringLiteral("dark");
    case ColorScheme::light:
        return QStringLiteral("light");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

std::optional<ColorScheme> colorSchemeFromString(const QString &text)
{
    if (text == QStringLiteral("dark"))
        return ColorScheme::dark;
    if (text == QStringLiteral("light"))
        return ColorScheme::light;
    return std::nullopt;
}

ColorScheme colorSchemeForAppearance(const QString &appearance)
{
    return appearance == QStringLiteral("light") ? ColorScheme::light : ColorScheme::dark;
}
