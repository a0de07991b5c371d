/*
 * Evaluates a damped spring in closed form and wraps it as an easing curve.
 */
#include "guide/welcome/Spring.h"

#include <cmath>
#include <numbers>

double Spring::position(double seconds) const
{
    const double natural = 2 * std::numbers::pi / response;
    const double decay = dampingFraction * natural;
    // The damping fraction must stay below 1, or the division by swing fails. For 0.8 and 0.9,
    // natural is 7.85, decay 7.07 and swing 3.42.
    const double swing = natural * std::sqrt(1 - dampingFraction * dampingFraction);
    return 1
        - std::exp(-decay * seconds)
        * (std::cos(swing * seconds) + decay / swing * std::sin(swing * seconds));
}

namespace {

qreal welcomeSpringAt(qreal progress)
{
    if (progress >= 1)
        return 1;
    return welcomeSpring.position(progress * welcomeSpringMilliseconds / 1000.0);
}

} // namespace

QEasingCurve welcomeSpringCurve()
{
    QEasingCurve curve;
    curve.setCustomType(welcomeSpringAt);
    return curve;
}
