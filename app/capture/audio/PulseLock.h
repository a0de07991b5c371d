#pragma once

struct pa_threaded_mainloop;

// Holds the sound-server thread's lock for a scope. Code that already runs on
// that thread holds it anyway, so there the lock is left alone.
class PulseLock {
public:
    explicit PulseLock(pa_threaded_mainloop *loop);
    ~PulseLock();
    PulseLock(const PulseLock &) = delete;
    PulseLock &operator=(const PulseLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
    bool m_locked;
};
