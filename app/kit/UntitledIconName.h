#pragma once

#include <QString>

#include <optional>

// The eight outlines the kit draws itself.
enum class UntitledIconName { photo, eye, eyeOff, grid, audio, language, monitor, check };

QString toString(UntitledIconName name);
// Exactly the case names ("eyeOff"); anything else, "eye.slash" included,
// gives no value.
std::optional<UntitledIconName> untitledIconNameFromString(const QString &text);
