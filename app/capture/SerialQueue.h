#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One worker thread that runs the work given to it one item at a time, in
// the order it was given. Work still waiting when the queue is destroyed is
// dropped; the item running then is finished first.
class SerialQueue {
public:
    explicit SerialQueue(const char *name);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void post(std::function<void()> work);

private:
    void run(const char *name);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_closing = false;
    std::thread m_thread;
};
