#pragma once

#include <QJsonValue>

#include <limits>

// QJsonValue holds whole numbers as 64-bit signed integers; a larger unsigned
// one can only be written as the nearest double, which reading refuses.
inline constexpr quint64 largestExactJsonUnsigned = std::numeric_limits<qint64>::max();

inline QJsonValue jsonNumber(quint64 value)
{
    if (value <= largestExactJsonUnsigned)
        return static_cast<qint64>(value);
    return static_cast<double>(value);
}
