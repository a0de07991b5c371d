#pragma once

#include <coroutine>
#include <vector>

// Lets coroutines wait until one piece of work has finished. Waiters resume
// inside finish(), in the order they began to wait; a wait that begins after
// finish() does not suspend. Held by shared pointer by the work and its
// waiters, so it outlives both.
class Completion {
public:
    struct Awaiter {
        Completion *completion;
        bool await_ready() const noexcept { return completion->m_finished; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            completion->m_waiters.push_back(handle);
        }
        void await_resume() const noexcept { }
    };

    Awaiter wait() { return Awaiter { this }; }
    bool finished() const { return m_finished; }
    void finish();

private:
    bool m_finished = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
