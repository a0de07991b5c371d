/*
 * The events that drive a session's state machine, with a list for looping over them.
 */
#pragma once

#include <QString>

#include <array>

enum class SessionEvent {
    start,
    opened,
    pause,
    resume,
    disconnect,
    reconnect,
    stop,
    inputsClosed,
    finalized,
    fail,
};

/* A new event must be added here with the size raised; unfilled places would silently become
   `start`. */
inline constexpr std::array<SessionEvent, 10> allSessionEvents {
    SessionEvent::start,  SessionEvent::opened,       SessionEvent::pause,
    SessionEvent::resume, SessionEvent::disconnect,   SessionEvent::reconnect,
    SessionEvent::stop,   SessionEvent::inputsClosed, SessionEvent::finalized,
    SessionEvent::fail,
};

QString toString(SessionEvent event);
