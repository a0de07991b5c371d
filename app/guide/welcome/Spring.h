#pragma once

#include <QEasingCurve>

// A spring released at 0 towards 1, described as the user feels it: the
// response is the period of its undamped swing in seconds, the damping
// fraction below 1 lets it pass its end a little before it settles.
struct Spring {
    double response = 0;
    double dampingFraction = 0;

    // Where the spring stands `seconds` after its release.
    double position(double seconds) const;
};

// The welcome demonstration's spring, and how long its change runs: it peaks
// 0.15 % past its end near 0.92 s and is back within 0.05 % by 1.2 s.
inline constexpr Spring welcomeSpring { 0.8, 0.9 };
inline constexpr int welcomeSpringMilliseconds = 1200;

// The welcome spring over the animation's progress, landing exactly on 1.
QEasingCurve welcomeSpringCurve();
