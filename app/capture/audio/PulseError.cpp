/*
 * Turns a sound-server code into text and into both failure forms the capture uses; they share
 * domain and code, but only PlatformError carries text.
 */
#include "PulseError.h"

#include "PulseAudioError.h"

#include <pulse/error.h>

QString PulseError::message() const
{
    return QString::fromUtf8(pa_strerror(code));
}

PlatformError toPlatformError(const PulseError &error)
{
    return PlatformError {
        PulseAudioError::domain, error.code,
        QStringLiteral("PulseAudio error %1: %2.").arg(error.code).arg(error.message())
    };
}

AudioSourceFailure toSourceFailure(const PulseError &error)
{
    return AudioSourceFailure { PulseAudioError::domain, error.code };
}
