/*
 * Runs the quit sequence as coroutines that poll a clock. request either answers directly or
 * starts one: wait watches a stopping session and hands over to finish, which runs the due saves
 * and reports the outcome. The coroutines may outlive the gate, so they reach it through a weak
 * pointer and end without an answer once it is gone.
 */
#include "shell/TerminateGate.h"

#include "async/Clock.h"

#include <array>

QString toString(TerminateOutcome outcome)
{
    switch (outcome) {
    case TerminateOutcome::now:
        return QStringLiteral("now");
    case TerminateOutcome::stopped:
        return QStringLiteral("stopped");
    case TerminateOutcome::interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

std::optional<TerminateOutcome> terminateOutcomeFromString(const QString &text)
{
    constexpr std::array outcomes { TerminateOutcome::now, TerminateOutcome::stopped,
                                    TerminateOutcome::interrupted };
    for (const TerminateOutcome outcome : outcomes) {
        if (toString(outcome) == text)
            return outcome;
    }
    return std::nullopt;
}

// m_lifetime holds the gate's own address. Coroutines keep only weak references to it, so a failed
// lock tells them that the gate has been destroyed.
TerminateGate::TerminateGate(Clock &clock, Session session)
    : m_clock(clock), m_session(std::move(session)),
      m_lifetime(std::make_shared<TerminateGate *>(this))
{
}

TerminateGate::~TerminateGate()
{
    m_lifetime.reset();
}

bool TerminateGate::request(std::function<void(TerminateOutcome)> done)
{
    // The flag is never cleared, so one gate accepts a single request in its life.
    if (m_requested)
        return false;
    m_requested = true;
    if (!m_session.active()) {
        // With nothing running and nothing unsaved, done is called before request returns. With
        // unsaved records the outcome is still "now", but it comes only after the save attempt.
        if (!m_session.unsaved()) {
            done(TerminateOutcome::now);
            return true;
        }
        m_wait.emplace(finish(m_lifetime, m_clock, std::move(done), TerminateOutcome::now));
        return true;
    }
    m_session.stop();
    m_wait.emplace(wait(m_lifetime, m_clock, std::move(done)));
    return true;
}

QCoro::Task<> TerminateGate::wait(std::weak_ptr<TerminateGate *> weak, Clock &clock,
                                  std::function<void(TerminateOutcome)> done)
{
    const double deadline = clock.continuousTime() + stopBoundSeconds;
    TerminateOutcome outcome = TerminateOutcome::interrupted;
    for (;;) {
        {
            // The lock is confined to this block. Held across the sleep, it would keep the
            // lifetime token alive after the gate's destruction, and the next lock would yield a
            // dangling address.
            const auto self = weak.lock();
            if (!self)
                co_return;
            if (!(*self)->m_session.active()) {
                outcome = TerminateOutcome::stopped;
                break;
            }
        }
        // Checked after the session's state, so a session found inactive at the last poll still
        // counts as stopped.
        if (clock.continuousTime() >= deadline)
            break;
        co_await clock.sleep(pollSeconds);
    }
    auto finishing = finish(std::move(weak), clock, std::move(done), outcome);
    co_await std::move(finishing);
}

QCoro::Task<> TerminateGate::finish(std::weak_ptr<TerminateGate *> weak, Clock &clock,
                                    std::function<void(TerminateOutcome)> done,
                                    TerminateOutcome outcome)
{
    // The save functions are copied out of the gate, so the saves don't need it to stay alive. An
    // interrupted session's record goes first, then the older unsaved ones.
    std::vector<std::function<QCoro::Task<>()>> steps;
    {
        const auto self = weak.lock();
        if (!self)
            co_return;
        const Session &session = (*self)->m_session;
        if (outcome == TerminateOutcome::interrupted)
            steps.push_back(session.saveInterrupted);
        // Asked after the stop: a final save that failed left its record
        // waiting.
        if (session.unsaved())
            steps.push_back(session.saveUnsaved);
    }
    if (!steps.empty()) {
        // Shared because either side may end last: finish can give up after 5 s while a save is
        // still running and will set the flag later. After a stop that used its full 15 s,
        // quitting thus takes about 20 s at most, plus polling delay.
        const auto finished = std::make_shared<bool>(false);
        auto saving = saves(std::move(steps), finished);
        const double saveDeadline = clock.continuousTime() + saveBoundSeconds;
        while (!*finished && clock.continuousTime() < saveDeadline)
            co_await clock.sleep(pollSeconds);
    }
    // A save that ran out of time does not change the outcome.
    if (weak.lock())
        done(outcome);
}

// Steps run strictly one after another, and the flag is set only after the last. The parameters
// are taken by value so that they live in the coroutine's own frame.
QCoro::Task<> TerminateGate::saves(std::vector<std::function<QCoro::Task<>()>> steps,
                                   std::shared_ptr<bool> finished)
{
    for (const auto &step : steps) {
        auto saving = step();
        co_await std::move(saving);
    }
    *finished = true;
}
