#pragma once

#include <QString>

// The sound server's error codes (pa_error_code), as the capture layer
// reports them in an AudioSourceFailure. Kept here as plain numbers so the
// core needs no sound-server headers.
namespace PulseAudioError {

inline const QString domain = QStringLiteral("org.pulseaudio");

inline constexpr qint64 access = 1;
inline constexpr qint64 noEntity = 5;
inline constexpr qint64 connectionRefused = 6;
inline constexpr qint64 timeout = 8;
inline constexpr qint64 connectionTerminated = 11;
inline constexpr qint64 killed = 12;
inline constexpr qint64 io = 25;

} // namespace PulseAudioError
