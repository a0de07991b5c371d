#include "CancellationToken.h"

#include <utility>

void CancellationToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // An action registered by another action runs at once, in onCancel().
    for (const auto &action : std::exchange(m_actions, {}))
        action();
}

void CancellationToken::onCancel(std::function<void()> action)
{
    if (m_cancelled)
        action();
    else
        m_actions.push_back(std::move(action));
}
