#pragma once

#include <qcoro/qcorotask.h>

// The one source of time of the app. The rules of the core take time as an
// argument; everything that reads or waits on time goes through here, so tests
// can drive a virtual clock and run long waits in no time.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since boot, not counting time the machine was suspended: the
    // uptime that the core's rules are given.
    virtual double uptime() const = 0;

    // Seconds since boot including suspended time, for expiries that must hold
    // across a suspend.
    virtual double continuousTime() const = 0;

    // Waits on the continuous clock, so a wait that spans a suspend ends when
    // its time has passed in the world. A wait of zero or less does not
    // suspend.
    virtual QCoro::Task<> sleep(double seconds) = 0;
};
