#pragma once

#include <QString>

#include <array>
#include <optional>

enum class SessionPhase {
    idle,
    starting,
    listening,
    paused,
    reconnecting,
    stopping,
    finalizing,
    completed,
    failed,
};

inline constexpr std::array<SessionPhase, 9> allSessionPhases {
    SessionPhase::idle,       SessionPhase::starting,     SessionPhase::listening,
    SessionPhase::paused,     SessionPhase::reconnecting, SessionPhase::stopping,
    SessionPhase::finalizing, SessionPhase::completed,    SessionPhase::failed,
};

// Captured audio is taken in, and the session's active time runs, only while
// this holds.
constexpr bool acceptsAudio(SessionPhase phase)
{
    return phase == SessionPhase::listening || phase == SessionPhase::reconnecting;
}

// A session is running from its start until it has completed or failed.
constexpr bool isActive(SessionPhase phase)
{
    return phase != SessionPhase::idle && phase != SessionPhase::completed
        && phase != SessionPhase::failed;
}

QString toString(SessionPhase phase);
std::optional<SessionPhase> sessionPhaseFromString(const QString &text);
