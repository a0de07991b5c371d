#pragma once

#include <QObject>

#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <cstdint>

class Clock;

// Whether the welcome demonstration shows the assistant's answer: hidden for
// 3 s, shown for 6 s, and so on while the screen is on view. A click toggles
// it at once without shortening or restarting the wait under way; under
// reduced motion it is shown from the start and the loop does not run.
class WelcomeLoop : public QObject {
    Q_OBJECT

public:
    explicit WelcomeLoop(Clock &clock, QObject *parent = nullptr);
    ~WelcomeLoop() override;

    bool showingAnswer() const { return m_showingAnswer; }

    // The screen came into view or left it.
    void start(bool reduceMotion);
    void stop();
    void toggle();

    static constexpr double hiddenSeconds = 3;
    static constexpr double shownSeconds = 6;

signals:
    void changed();

private:
    static QCoro::Task<> run(OwnerGuard<WelcomeLoop> owner, std::uint64_t run);

    Clock &m_clock;
    bool m_showingAnswer = false;
    // The loop that runs now has this number; raising it ends the loop at its
    // next wake, without a last toggle.
    std::uint64_t m_run = 0;
    OwnerLifetime<WelcomeLoop> m_lifetime;
};
