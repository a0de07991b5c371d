#pragma once

#include <functional>
#include <vector>

// Stops one piece of work from outside it, on the thread the work runs on.
// The work checks cancelled() after each wait, and registers what stops it at
// once (aborting a network reply, cancelling a linked token) with onCancel().
// A token is cancelled once; it is shared by the work and whoever may cancel.
class CancellationToken {
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // Runs `action` when the token is cancelled, or at once when it already
    // is. Actions run in the order they were registered.
    void onCancel(std::function<void()> action);

private:
    bool m_cancelled = false;
    std::vector<std::function<void()>> m_actions;
};
