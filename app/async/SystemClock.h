#pragma once

#include "Clock.h"

#include <coroutine>
#include <vector>

class SystemClock final : public Clock {
public:
    double uptime() const override;
    double continuousTime() const override;
    QCoro::Task<> sleep(double seconds) override;

    // Ends every wait still pending, and every later one at once. The app
    // calls it when it quits, after its owners are gone, so each coroutine
    // still waiting runs to its end (its guard tells it to stop) and frees
    // what it holds instead of being left suspended.
    void endWaits();

    struct Wait {
        std::coroutine_handle<> handle;
        bool ended = false;
    };

private:
    std::vector<Wait *> m_waits;
    bool m_ended = false;
};
