#include "MeterRound.h"

#include <algorithm>
#include <limits>

MeterRound::MeterRound(std::size_t bars)
    : m_levels(bars, 0), m_changed(bars, false),
      m_changedAt(bars, -std::numeric_limits<double>::infinity())
{
}

MeterRound::Step MeterRound::take(const std::vector<int> &levels, double now)
{
    bool changed = false;
    bool again = false;
    for (std::size_t i = 0; i < m_levels.size() && i < levels.size(); ++i) {
        if (levels[i] == m_levels[i])
            continue;
        changed = true;
        // A bar that changes twice before the others came has seen its round
        // end without them.
        again = again || m_changed[i];
        m_levels[i] = levels[i];
        m_changed[i] = true;
        m_changedAt[i] = now;
    }
    if (!changed)
        return Step::none;

    const auto [earliest, latest] = std::minmax_element(m_changedAt.begin(), m_changedAt.end());
    if (now - *earliest < sameRefresh)
        m_lag = *latest - *earliest;
    if (again)
        return Step::show;
    const bool closeBehind = m_lag && *m_lag <= longestWait;
    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        // A bar that already changed in this refresh comes no more in it.
        const double since = now - m_changedAt[i];
        if (!m_changed[i] && since >= sameRefresh && since < expectedWithin && closeBehind)
            return Step::wait;
    }
    return Step::show;
}

std::vector<int> MeterRound::release()
{
    m_changed.assign(m_changed.size(), false);
    return m_levels;
}
