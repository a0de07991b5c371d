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
    if (m_requested)
        return false;
    m_requested = true;
    if (!m_session.active()) {
        done(TerminateOutcome::now);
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
    while (clock.continuousTime() < deadline) {
        {
            const auto self = weak.lock();
            if (!self)
                co_return;
            if (!(*self)->m_session.active()) {
                done(TerminateOutcome::stopped);
                co_return;
            }
        }
        co_await clock.sleep(pollSeconds);
    }

    std::function<QCoro::Task<>()> saveInterrupted;
    {
        const auto self = weak.lock();
        if (!self)
            co_return;
        if (!(*self)->m_session.active()) {
            done(TerminateOutcome::stopped);
            co_return;
        }
        saveInterrupted = (*self)->m_session.saveInterrupted;
    }
    const auto finished = std::make_shared<bool>(false);
    auto saving = save(std::move(saveInterrupted), finished);
    const double saveDeadline = clock.continuousTime() + saveBoundSeconds;
    while (!*finished && clock.continuousTime() < saveDeadline)
        co_await clock.sleep(pollSeconds);
    if (weak.lock())
        done(TerminateOutcome::interrupted);
}

QCoro::Task<> TerminateGate::save(std::function<QCoro::Task<>()> saveInterrupted,
                                  std::shared_ptr<bool> finished)
{
    auto saving = saveInterrupted();
    co_await std::move(saving);
    *finished = true;
}
