/*
 * A mutex-guarded queue feeds one thread: post() appends and wakes it, loop() takes the front item
 * and runs it, and the destructor raises the closing flag and joins.
 */
#include "SerialWorker.h"

#include <pthread.h>

SerialWorker::SerialWorker(std::string name, Shutdown shutdown)
    : m_shutdown(shutdown), m_thread([this, name = std::move(name)] { loop(name); })
{
}

SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard guard(m_lock);
        m_closing = true;
        if (m_shutdown == Shutdown::drop)
            m_work.clear();
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialWorker::post(std::function<void()> work)
{
    {
        const std::lock_guard guard(m_lock);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialWorker::loop(const std::string &name)
{
    // The system refuses names longer than 15 bytes instead of shortening them.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_closing || !m_work.empty(); });
            // An empty queue here means closing, so a draining worker runs all that is queued
            // before it returns.
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        // Run with the lock released, so an item may itself call post().
        work();
    }
}
