#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The one text form of identifiers in stored and sent data: 36 characters,
// hyphenated, upper case.
QString uuidText(const QUuid &id);

// Reads the 36-character hyphenated form in either letter case; braces and
// other spellings QUuid would accept are refused.
std::optional<QUuid> uuidFromText(const QString &text);

// Orders identifiers as their upper-case texts compare character by
// character, without building the texts.
bool uuidTextLess(const QUuid &a, const QUuid &b);
