#pragma once

#include "capture/CaptureFailure.h"

#include "AudioSourceFailure.h"

#include <QString>

// An error of the sound server, by its error code (pa_error_code).
struct PulseError {
    int code = 0;

    QString message() const;

    bool operator==(const PulseError &) const = default;
};

// The error as the capture reports it: domain "org.pulseaudio" and the code,
// its text quoting "PulseAudio error N".
[[nodiscard]] PlatformError toPlatformError(const PulseError &error);
[[nodiscard]] AudioSourceFailure toSourceFailure(const PulseError &error);
