#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A TrueType face made into the "UI" variant of itself: the same glyphs with
// the line metrics (ascent, descent, line gap) of `metricsFrom`, under the
// family name `family` in place of `oldFamily`. The descent stays at least
// `leastDescent` font units, so marks below the letters are not cut off at
// the bottom of a label. An Arabic face's own line is half as tall again as a
// Latin one; its UI variant's is barely taller.
//
// Empty when either face is not a TrueType file this can read, or the two
// measure in different units.
std::optional<QByteArray> uiFaceVariant(const QByteArray &face, const QByteArray &metricsFrom,
                                        int leastDescent, const QString &oldFamily,
                                        const QString &family);
