#include "SystemClock.h"

#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <coroutine>

#include <cmath>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

double secondsOf(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class TimerFd {
public:
    TimerFd() : m_fd(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)) { }
    ~TimerFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    TimerFd(const TimerFd &) = delete;
    TimerFd &operator=(const TimerFd &) = delete;

    bool arm(double seconds)
    {
        itimerspec spec {};
        const double whole = std::floor(seconds);
        spec.it_value.tv_sec = time_t(whole);
        spec.it_value.tv_nsec = long((seconds - whole) * 1e9);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1;
        return m_fd >= 0 && timerfd_settime(m_fd, 0, &spec, nullptr) == 0;
    }

    bool expired()
    {
        std::uint64_t expirations = 0;
        return read(m_fd, &expirations, sizeof expirations) == sizeof expirations;
    }

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Resumes when the descriptor becomes readable. Connected with a lambda of no
// arguments: binding the notifier's private-signal tag, as a generic signal
// awaiter does, is undefined behaviour. The resumption is queued because the
// coroutine may end, and destroy the notifier, as soon as it runs.
struct Readable {
    QSocketNotifier *notifier;
    SystemClock::Wait &wait;
    QMetaObject::Connection connection;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        wait.handle = handle;
        connection
            = QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, handle] {
                  QObject::disconnect(connection);
                  notifier->setEnabled(false);
                  QMetaObject::invokeMethod(
                      notifier, [handle] { handle.resume(); }, Qt::QueuedConnection);
              });
    }
    void await_resume() const noexcept { }
};

} // namespace

double SystemClock::uptime() const
{
    return secondsOf(CLOCK_MONOTONIC);
}

double SystemClock::continuousTime() const
{
    return secondsOf(CLOCK_BOOTTIME);
}

QCoro::Task<> SystemClock::sleep(double seconds)
{
    if (!(seconds > 0) || m_ended)
        co_return;
    Wait wait;
    m_waits.push_back(&wait);
    // Leaves the list however the wait ends.
    const auto listed = qScopeGuard([this, &wait] { std::erase(m_waits, &wait); });
    TimerFd timer;
    if (!timer.arm(seconds)) {
        // Without a boot-time timer the wait still ends, only a suspend in
        // between is not counted.
        QTimer fallback;
        fallback.setSingleShot(true);
        fallback.setTimerType(Qt::PreciseTimer);
        fallback.start(int(std::ceil(seconds * 1000)));
        co_await fallback;
        co_return;
    }
    QSocketNotifier notifier(timer.fd(), QSocketNotifier::Read);
    for (;;) {
        co_await Readable { &notifier, wait, {} };
        if (wait.ended || timer.expired())
            break;
        notifier.setEnabled(true);
    }
}

void SystemClock::endWaits()
{
    m_ended = true;
    while (!m_waits.empty()) {
        Wait *wait = m_waits.back();
        m_waits.pop_back();
        wait->ended = true;
        if (const std::coroutine_handle<> handle = std::exchange(wait->handle, {}))
            handle.resume();
    }
}
