#pragma once

#include <QObject>

#include <coroutine>
#include <vector>

// Lets coroutines on one thread wait until something they watch has finished
// or may have changed.
//
// open() finishes the gate for good: its waiters go on and every later wait
// passes without suspending. pulse() lets the current waiters go on and stays
// closed; a pulse with nobody waiting is not kept, so a waiter checks its
// condition before each wait and again after it.
//
// Its user chooses when waiters resume: `immediate` runs them inside open()
// or pulse(), in the order they began to wait; `queued` posts them to the
// event loop, so the caller finishes its own step first (needed where the
// caller is, say, a network reply's signal that a waiter may end by deleting
// the reply).
class Gate {
public:
    enum class Resumption {
        immediate,
        queued,
    };

    struct Awaiter {
        Gate *gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiters.push_back(handle); }
        void await_resume() const noexcept { }
    };

    explicit Gate(Resumption resumption);
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    Awaiter wait() { return Awaiter { this }; }
    bool isOpen() const { return m_open; }
    void open();
    void pulse();

private:
    void release();

    const Resumption m_resumption;
    bool m_open = false;
    // Queued resumptions die with it, so a queued gate must live at least as
    // long as its waiters: in the waiting coroutine's frame or in an object
    // that frame keeps alive.
    QObject m_context;
    std::vector<std::coroutine_handle<>> m_waiters;
};
