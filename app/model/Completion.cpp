/*
 * Sets the flag before resuming anyone, so a new wait passes.
 */
#include "Completion.h"

#include <utility>

void Completion::finish()
{
    m_finished = true;
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
        waiter.resume();
}
