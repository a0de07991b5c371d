#include "MeterRound.h"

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
    if (again)
        return Step::show;
    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        if (!m_changed[i] && now - m_changedAt[i] < expectedWithin)
            return Step::wait;
    }
    return Step::show;
}

std::vector<int> MeterRound::release()
{
    m_changed.assign(m_changed.size(), false);
    return m_levels;
}
