/*
 * Queues the resumption of each waiting coroutine and empties the list, so a coroutine must wait
 * again for the next wake-up.
 */
#include "backend/Wakeup.h"

#include <utility>

void Wakeup::wake()
{
    for (const std::coroutine_handle<> handle : std::exchange(m_waiters, {}))
        QMetaObject::invokeMethod(
            &m_context, [handle] { handle.resume(); }, Qt::QueuedConnection);
}
