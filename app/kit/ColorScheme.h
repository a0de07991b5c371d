#pragma once

#include <QString>

#include <optional>

// The two looks every view is drawn in.
enum class ColorScheme { dark, light };

QString toString(ColorScheme scheme);
std::optional<ColorScheme> colorSchemeFromString(const QString &text);

// The scheme for the model's `appearance`: only exactly "light" is light;
// every other value, empty or unknown, draws dark.
ColorScheme colorSchemeForAppearance(const QString &appearance);
