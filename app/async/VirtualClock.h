#pragma once

#include "Clock.h"

#include <coroutine>
#include <cstdint>
#include <vector>

// A clock for tests: time moves only when the test says so, and the sleepers
// that fall due resume synchronously inside that call, earliest first.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 1000);

    double uptime() const override { return m_continuous - m_suspended; }
    double continuousTime() const override { return m_continuous; }
    QCoro::Task<> sleep(double seconds) override;

    // The machine runs for `seconds`.
    void advance(double seconds);
    // The machine is suspended for `seconds`: only the continuous clock moves.
    void suspend(double seconds);

    std::size_t pendingSleepers() const { return m_sleepers.size(); }

private:
    struct Sleeper {
        double due;
        std::uint64_t order;
        std::coroutine_handle<> handle;
    };
    struct Awaiter;

    void runUntil(double target, bool suspended);
    void moveTo(double time, bool suspended);

    double m_continuous;
    double m_suspended = 0;
    std::uint64_t m_nextOrder = 0;
    std::vector<Sleeper> m_sleepers;
};
