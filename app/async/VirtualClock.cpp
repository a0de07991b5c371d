/*
 * Keeps sleeping coroutines in an unsorted list; advance() and suspend() both step time through
 * runUntil(), which resumes each due sleeper at its own due time.
 */
#include "VirtualClock.h"

#include <algorithm>

struct VirtualClock::Awaiter {
    VirtualClock *clock;
    double due;

    bool await_ready() const noexcept { return due <= clock->m_continuous; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The running number makes sleepers with equal due times resume in the order they went to
        // sleep.
        clock->m_sleepers.push_back({ due, clock->m_nextOrder++, handle });
    }
    void await_resume() const noexcept { }
};

VirtualClock::VirtualClock(double start) : m_continuous(start) { }

QCoro::Task<> VirtualClock::sleep(double seconds)
{
    co_await Awaiter { this, m_continuous + seconds };
}

void VirtualClock::advance(double seconds)
{
    runUntil(m_continuous + std::max(0.0, seconds), false);
}

void VirtualClock::suspend(double seconds)
{
    runUntil(m_continuous + std::max(0.0, seconds), true);
}

void VirtualClock::moveTo(double time, bool suspended)
{
    if (time <= m_continuous)
        return;
    // From 1000, suspend(50) gives a continuous time of 1050 while uptime() stays at 1000.
    if (suspended)
        m_suspended += time - m_continuous;
    m_continuous = time;
}

void VirtualClock::runUntil(double target, bool suspended)
{
    auto earlier = [](const Sleeper &a, const Sleeper &b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    };
    // A resumed sleeper may start new sleeps; they are due in this same call
    // when they fall before the target.
    for (;;) {
        const auto next = std::ranges::min_element(m_sleepers, earlier);
        if (next == m_sleepers.end() || next->due > target)
            break;
        // Copied and erased before the resume: the coroutine may add a sleeper, which can
        // reallocate the vector and invalidate the iterator.
        const Sleeper sleeper = *next;
        m_sleepers.erase(next);
        moveTo(sleeper.due, suspended);
        sleeper.handle.resume();
    }
    moveTo(target, suspended);
}
