/*
 * Carries SIGTERM and SIGINT from the handler to the event loop: the handler writes the signal's
 * number as one byte, the notifier wakes on the read end, and drain emits quitRequested once for
 * each byte read.
 */
#include "shell/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One pipe per process: signal handlers cannot reach an object.
int pipeEnds[2] = { -1, -1 };

void handleSignal(int number)
{
    // The write may change errno while the interrupted code is about to read its own value.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // A full pipe already holds a pending request; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

bool openPipe()
{
    // The destructor leaves the pipe open, so a later object uses it again.
    if (pipeEnds[0] >= 0)
        return true;
    return ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (!openPipe())
        return;
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    m_notifier.reset();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

void QuitSignals::drain()
{
    char bytes[16];
    ssize_t count = 0;
    // The read end does not block, so an empty pipe ends the loop with -1 instead of stalling the
    // event loop.
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit quitRequested(bytes[i]);
    }
}
