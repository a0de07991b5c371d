/*
 * Holds the session row's rules apart from its widgets, as plain functions of their arguments.
 * forPhase() begins with the struct's defaults, a primary, enabled Start and no Stop, and changes
 * only what the phase needs.
 */
#include "SessionControlsState.h"

#include <algorithm>
#include <cmath>

SessionControlsState SessionControlsState::forPhase(SessionPhase phase, bool preparing)
{
    // Preparing counts only while no session is active. Idle with preparing set becomes starting
    // and offers Pause; a phase already active is left as it is.
    if (preparing && !isActive(phase))
        phase = SessionPhase::starting;
    // While the session winds down, Stop cannot be pressed a second time.
    const bool winding = phase == SessionPhase::stopping || phase == SessionPhase::finalizing;
    SessionControlsState state;
    state.stopShown = isActive(phase);
    state.stopEnabled = state.stopShown && !winding;
    // Each phase is listed and there is no default, so a compiler can warn when a new one is added
    // here.
    switch (phase) {
    case SessionPhase::paused:
        state.first = FirstButton::resume;
        break;
    case SessionPhase::starting:
    case SessionPhase::listening:
    case SessionPhase::reconnecting:
        state.first = FirstButton::pause;
        state.firstLook = ActionButton::Look::secondary;
        break;
    case SessionPhase::idle:
    case SessionPhase::stopping:
    case SessionPhase::finalizing:
    case SessionPhase::completed:
    case SessionPhase::failed:
        state.first = FirstButton::start;
        // Start is the button for the winding phases too, but stays disabled for as long as the
        // phase counts as active.
        state.firstEnabled = !isActive(phase);
        break;
    }
    return state;
}

QString toString(SessionControlsState::FirstButton button)
{
    switch (button) {
    case SessionControlsState::FirstButton::resume:
        return QStringLiteral("resume");
    case SessionControlsState::FirstButton::pause:
        return QStringLiteral("pause");
    case SessionControlsState::FirstButton::start:
        return QStringLiteral("start");
    }
    return {};
}

std::optional<SessionControlsState::FirstButton> firstButtonFromString(const QString &text)
{
    // Searches through toString(), so the two directions cannot drift apart. The match is exact:
    // "Pause" finds nothing.
    for (const auto button :
         { SessionControlsState::FirstButton::resume, SessionControlsState::FirstButton::pause,
           SessionControlsState::FirstButton::start })
        if (toString(button) == text)
            return button;
    return std::nullopt;
}

QString elapsedText(double seconds)
{
    // Beyond any real session, but keeps the conversion to an integer defined.
    constexpr double longest = 1e12;
    // Finiteness is tested first because clamp would let NaN through. Infinity gives 0, and so
    // does -3.
    const double counted = std::isfinite(seconds) ? std::clamp(seconds, 0.0, longest) : 0.0;
    const auto total = static_cast<qint64>(counted);
    // Fractions are dropped, not rounded: 3725.9 becomes 3725 and shows as 62:05.
    return QString::asprintf("%02lld:%02lld", total / 60, total % 60);
}
