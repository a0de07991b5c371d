#pragma once

#include <QString>

// The name of the interface language `code` in that language, or the code
// itself when the locale data has none.
QString interfaceLanguageName(const QString &code);
