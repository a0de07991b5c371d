/*
 * Converts session phases to text and back, with the switch as the single place where the texts
 * are written.
 */
#include "SessionPhase.h"

QString toString(SessionPhase phase)
{
    switch (phase) {
    case SessionPhase::idle:
        return QStringLiteral("idle");
    case SessionPhase::starting:
        return QStringLiteral("starting");
    case SessionPhase::listening:
        return QStringLiteral("listening");
    case SessionPhase::paused:
        return QStringLiteral("paused");
    case SessionPhase::reconnecting:
        return QStringLiteral("reconnecting");
    case SessionPhase::stopping:
        return QStringLiteral("stopping");
    case SessionPhase::finalizing:
        return QStringLiteral("finalizing");
    case SessionPhase::completed:
        return QStringLiteral("completed");
    case SessionPhase::failed:
        return QStringLiteral("failed");
    }
    // Only a value outside the enumerators gets here, with undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<SessionPhase> sessionPhaseFromString(const QString &text)
{
    // Compares against `toString`, so both directions agree for each phase in `allSessionPhases`.
    // The match is exact and case-sensitive; unknown or empty text gives no phase.
    for (SessionPhase phase : allSessionPhases) {
        if (toString(phase) == text)
            return phase;
    }
    return std::nullopt;
}
