/*
 * Sorts stream failures by PulseAudio code; codes from another domain are neither retried nor
 * taken as a user's stop.
 */
#include "AudioSourceFailure.h"

#include "PulseAudioError.h"

bool AudioSourceFailure::permitsRetry() const
{
    if (domain != PulseAudioError::domain)
        return false;
    switch (code) {
    case PulseAudioError::connectionTerminated:
    case PulseAudioError::connectionRefused:
    case PulseAudioError::noEntity:
    case PulseAudioError::timeout:
    case PulseAudioError::io:
        return true;
    // Unlisted codes end here, so a new one is not retried until added above.
    default:
        return false;
    }
}

bool AudioSourceFailure::stoppedByUser() const
{
    return domain == PulseAudioError::domain && code == PulseAudioError::killed;
}
