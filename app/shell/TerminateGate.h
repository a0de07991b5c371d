#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// How a request to quit ended.
enum class TerminateOutcome {
    // No session was running: quit at once.
    now,
    // The running session was stopped and left the active phases.
    stopped,
    // The stop did not end in time: the record was saved as interrupted.
    interrupted,
};

QString toString(TerminateOutcome outcome);
std::optional<TerminateOutcome> terminateOutcomeFromString(const QString &text);

// The one rule every way of quitting goes through (menus, Ctrl+Q, signals,
// the session manager): a running session is stopped once, then the rule
// waits, polling every 50 ms, until its phase is no longer active. The wait
// is bounded, so a stop that hangs never leaves an app that cannot quit:
// after 15 s the record is saved as interrupted (that save bounded too) and
// the app quits anyway. Records whose earlier saves failed get one more try
// before the answer, within the same save bound.
class TerminateGate {
public:
    struct Session {
        std::function<bool()> active;
        std::function<void()> stop;
        // Saves the running session's record marked as interrupted.
        std::function<QCoro::Task<>()> saveInterrupted;
        // Records whose saves failed wait for the store.
        std::function<bool()> unsaved;
        // Tries once more to save them.
        std::function<QCoro::Task<>()> saveUnsaved;
    };

    static constexpr double pollSeconds = 0.05;
    static constexpr double stopBoundSeconds = 15;
    static constexpr double saveBoundSeconds = 5;

    TerminateGate(Clock &clock, Session session);
    ~TerminateGate();
    TerminateGate(const TerminateGate &) = delete;
    TerminateGate &operator=(const TerminateGate &) = delete;

    // Asks to quit; `done` is called once with the outcome, at once when no
    // session runs. A request while one is under way changes nothing and
    // returns false.
    bool request(std::function<void(TerminateOutcome)> done);
    bool requested() const { return m_requested; }

private:
    static QCoro::Task<> wait(std::weak_ptr<TerminateGate *> weak, Clock &clock,
                              std::function<void(TerminateOutcome)> done);
    // Runs the saves due before quitting, for at most the save bound, then
    // answers with `outcome`.
    static QCoro::Task<> finish(std::weak_ptr<TerminateGate *> weak, Clock &clock,
                                std::function<void(TerminateOutcome)> done,
                                TerminateOutcome outcome);
    static QCoro::Task<> saves(std::vector<std::function<QCoro::Task<>()>> steps,
                               std::shared_ptr<bool> finished);

    Clock &m_clock;
    Session m_session;
    bool m_requested = false;
    std::shared_ptr<TerminateGate *> m_lifetime;
    std::optional<QCoro::Task<>> m_wait;
};
