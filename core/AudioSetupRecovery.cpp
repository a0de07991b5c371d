/*
 * Chooses what to offer after a failed audio check from the error's domain and code, and converts
 * that choice to text and back.
 */
#include "AudioSetupRecovery.h"

#include "PulseAudioError.h"

AudioSetupRecovery audioSetupRecoveryAction(const QString &domain, qint64 code, bool enabled)
{
    // Only a refused access is about permission; everything else is worth a
    // plain retry.
    if (domain != PulseAudioError::domain || code != PulseAudioError::access)
        return AudioSetupRecovery::retry;
    // If access already reads as allowed, sending the user to the settings would change nothing,
    // so a recheck is offered instead.
    return enabled ? AudioSetupRecovery::reopenAndRecheck : AudioSetupRecovery::settings;
}

QString toString(AudioSetupRecovery recovery)
{
    switch (recovery) {
    case AudioSetupRecovery::settings:
        return QStringLiteral("settings");
    case AudioSetupRecovery::reopenAndRecheck:
        return QStringLiteral("reopenAndRecheck");
    case AudioSetupRecovery::retry:
        return QStringLiteral("retry");
    }
    Q_UNREACHABLE();
}

std::optional<AudioSetupRecovery> audioSetupRecoveryFromString(const QString &text)
{
    // Goes through the array, so a new value must be added there too to be readable.
    for (AudioSetupRecovery recovery : allAudioSetupRecoveries) {
        if (toString(recovery) == text)
            return recovery;
    }
    return std::nullopt;
}
