/*
 * Stamps each lock with a running report number, so that an answer from the system ends just the
 * locks that its question could have known about.
 */
#include "ScreenLock.h"

#include <algorithm>

bool ScreenLock::held() const
{
    return std::ranges::any_of(m_since, [](const auto &since) { return since.has_value(); });
}

void ScreenLock::set(ScreenLockSource source, bool locked)
{
    std::optional<std::uint64_t> &since = m_since.at(static_cast<std::size_t>(source));
    if (locked)
        since = ++m_reports;
    else
        since.reset();
}

void ScreenLock::answer(std::uint64_t question, bool systemLocked)
{
    if (systemLocked)
        return;
    for (std::optional<std::uint64_t> &since : m_since) {
        // For question 3, a lock from report 3 ends and one from report 4 stays.
        if (since && *since <= question)
            since.reset();
    }
}
