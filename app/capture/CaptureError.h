#pragma once

#include <QString>

#include <optional>

// Failures of capture and audio setup that the user is told about. Each case
// has one English message, shown as it is.
enum class CaptureError {
    microphoneDenied,
    selectSource,
    sourceGone,
    invalidAudio,
    emptyImage,
    setupRequired,
};

QString toString(CaptureError error);
std::optional<CaptureError> captureErrorFromString(const QString &text);

// The message shown to the user for the error.
QString errorDescription(CaptureError error);
