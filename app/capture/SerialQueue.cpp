/*
 * Callers append work under the lock and wake the worker, which takes it from the front until the
 * queue closes.
 */
#include "SerialQueue.h"

#include <pthread.h>

SerialQueue::SerialQueue(const char *name) : m_thread([this, name] { run(name); }) { }

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard guard(m_lock);
        m_closing = true;
        m_work.clear();
    }
    m_wake.notify_one();
    // Waits for the running item, so the queue must not be destroyed from its own work.
    m_thread.join();
}

void SerialQueue::post(std::function<void()> work)
{
    {
        std::lock_guard guard(m_lock);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::run(const char *name)
{
    pthread_setname_np(pthread_self(), name);
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_closing || !m_work.empty(); });
            if (m_closing)
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        // Runs with the lock released, so work may itself call post().
        work();
    }
}
