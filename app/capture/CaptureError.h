#pragma once

#include <QString>

#include <optional>

// Failures of capture and audio setup that the user is told about. Each case
// has an English message, shown as it is; a case of this system's own also
// has an Arabic one.
enum class CaptureError {
    microphoneDenied,
    selectSource,
    sourceGone,
    invalidAudio,
    emptyImage,
    setupRequired,
    // The sound server records only the whole output, not one program's.
    appAudioUnavailable,
};

QString toString(CaptureError error);
std::optional<CaptureError> captureErrorFromString(const QString &text);

// The message shown to the user for the error.
QString errorDescription(CaptureError error);
// Its Arabic message, where the error has one.
std::optional<QString> arabicErrorDescription(CaptureError error);
