#pragma once

#include "CaptureError.h"

#include <QString>

#include <variant>

// An error of the platform (the X server, the sound server) passed on as the
// platform reported it.
struct PlatformError {
    QString domain;
    int code = 0;
    QString message;

    bool operator==(const PlatformError &) const = default;
};

// What a capture operation fails with: one of the capture errors, or the
// platform's own error unchanged.
using CaptureFailure = std::variant<CaptureError, PlatformError>;

QString errorDescription(const PlatformError &error);
QString errorDescription(const CaptureFailure &failure);
