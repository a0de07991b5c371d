#pragma once

#include <QObject>

#include <coroutine>
#include <vector>

// Lets coroutines wait until something they watch may have changed. wake()
// never resumes a waiter inside the caller: the resumption is queued on the
// event loop, so whoever calls wake() finishes its own step first. Waiters
// re-check their condition after every wake-up; a wake-up with nobody waiting
// is not kept, so the condition must be checked before each wait.
class Wakeup {
public:
    struct Awaiter {
        Wakeup *wakeup;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { wakeup->m_waiters.push_back(handle); }
        void await_resume() const noexcept { }
    };

    Awaiter wait() { return Awaiter { this }; }
    void wake();

private:
    // Queued resumptions die with it, so a Wakeup must live at least as long
    // as its waiters: in the waiting coroutine's frame or in an object that
    // frame keeps alive.
    QObject m_context;
    std::vector<std::coroutine_handle<>> m_waiters;
};
