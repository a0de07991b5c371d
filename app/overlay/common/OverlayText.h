#pragma once

#include <QString>

#include <functional>

// The model's translation of an English text with its Arabic counterpart
// into the interface language.
using Translate = std::function<QString(const QString &english, const QString &arabic)>;
