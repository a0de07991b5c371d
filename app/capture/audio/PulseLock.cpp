/*
 * Remembers whether the constructor took the lock, so the destructor leaves an outer hold alone.
 */
#include "PulseLock.h"

#include <pulse/thread-mainloop.h>

PulseLock::PulseLock(pa_threaded_mainloop *loop)
    : m_loop(loop), m_locked(!pa_threaded_mainloop_in_thread(loop))
{
    if (m_locked)
        pa_threaded_mainloop_lock(m_loop);
}

PulseLock::~PulseLock()
{
    if (m_locked)
        pa_threaded_mainloop_unlock(m_loop);
}
