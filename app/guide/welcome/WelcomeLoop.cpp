/*
 * Flips a flag on a timer in a coroutine that reaches its object through a guard; start() and
 * stop() each raise the run number, so a coroutine with an older one ends when it wakes.
 */
#include "guide/welcome/WelcomeLoop.h"

#include "async/Clock.h"

WelcomeLoop::WelcomeLoop(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_lifetime(*this)
{
}

WelcomeLoop::~WelcomeLoop()
{
    m_lifetime.end();
}

void WelcomeLoop::start(bool reduceMotion)
{
    ++m_run;
    m_showingAnswer = reduceMotion;
    // Emitted even if the value is unchanged.
    emit changed();
    if (!reduceMotion)
        run(m_lifetime.guard(), m_run);
}

void WelcomeLoop::stop()
{
    ++m_run;
}

void WelcomeLoop::toggle()
{
    m_showingAnswer = !m_showingAnswer;
    emit changed();
}

QCoro::Task<> WelcomeLoop::run(OwnerGuard<WelcomeLoop> owner, std::uint64_t run)
{
    while (true) {
        // The wait's length follows the value when it begins.
        std::optional<QCoro::Task<>> waiting;
        owner.with([&](WelcomeLoop &self) {
            if (self.m_run == run)
                waiting.emplace(
                    self.m_clock.sleep(self.m_showingAnswer ? shownSeconds : hiddenSeconds));
        });
        if (!waiting)
            co_return;
        co_await std::move(*waiting);
        // Checked again, since start() or stop() may have come during the wait.
        owner.with([run](WelcomeLoop &self) {
            if (self.m_run == run)
                self.toggle();
        });
    }
}
