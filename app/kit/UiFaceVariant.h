#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A TrueType face made into the "UI" variant of itself: the same glyphs with
// the line metrics (ascent, descent, line gap) of `metricsFrom`, under the
// family name `family` in place of `oldFamily`. An Arabic face's own line is
// half as tall again as a Latin one; with its UI variant, an Arabic line, and
// a line mixing both scripts, is as tall as a Latin line.
//
// Empty when either face is not a TrueType file this can read.
std::optional<QByteArray> uiFaceVariant(const QByteArray &face, const QByteArray &metricsFrom,
                                        const QString &oldFamily, const QString &family);
