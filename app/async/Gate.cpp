#include "Gate.h"

#include <utility>

Gate::Gate(Resumption resumption) : m_resumption(resumption) { }

void Gate::open()
{
    m_open = true;
    release();
}

void Gate::pulse()
{
    release();
}

void Gate::release()
{
    // Taken out first: an immediate waiter may wait here again, or end the
    // gate's owner, before the loop is done.
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    if (m_resumption == Resumption::immediate) {
        for (const std::coroutine_handle<> waiter : waiters)
            waiter.resume();
        return;
    }
    for (const std::coroutine_handle<> waiter : waiters)
        QMetaObject::invokeMethod(
            &m_context, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}
