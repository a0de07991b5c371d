#pragma once

#include <QString>

#include <array>
#include <optional>

// What the audio setup offers after its local check failed.
enum class AudioSetupRecovery {
    // Send the user to the system's settings to allow computer-audio capture.
    settings,
    // Access reads as allowed yet capture was refused: reopen and check again.
    reopenAndRecheck,
    // Any other failure: the check can simply be run again.
    retry,
};

inline constexpr std::array<AudioSetupRecovery, 3> allAudioSetupRecoveries {
    AudioSetupRecovery::settings,
    AudioSetupRecovery::reopenAndRecheck,
    AudioSetupRecovery::retry,
};

// `enabled`: whether computer-audio capture reads as allowed right now.
AudioSetupRecovery audioSetupRecoveryAction(const QString &domain, qint64 code, bool enabled);

QString toString(AudioSetupRecovery recovery);
std::optional<AudioSetupRecovery> audioSetupRecoveryFromString(const QString &text);
