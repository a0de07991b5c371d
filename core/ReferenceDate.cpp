/*
 * Converts between dates and stored seconds by shifting Qt's Unix-epoch milliseconds by a fixed
 * offset.
 */
#include "ReferenceDate.h"

#include <cmath>

namespace {

constexpr qint64 referenceMSecsSinceEpoch = 978307200000;
// About 285 million years either way, inside what QDateTime holds.
constexpr double largestSeconds = 9e15;

} // namespace

double secondsSinceReferenceDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceMSecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    // Written as a negated comparison so that NaN is refused too. The bound keeps `llround` in
    // range: 9e15 seconds are 9e18 milliseconds, just under the 64-bit limit.
    if (!(std::abs(seconds) <= largestSeconds))
        return std::nullopt;
    const qint64 msecs = std::llround(seconds * 1000.0) + referenceMSecsSinceEpoch;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
