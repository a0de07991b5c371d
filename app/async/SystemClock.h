#pragma once

#include "Clock.h"

class SystemClock final : public Clock {
public:
    double uptime() const override;
    double continuousTime() const override;
    QCoro::Task<> sleep(double seconds) override;
};
