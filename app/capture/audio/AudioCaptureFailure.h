#pragma once

#include "capture/CaptureFailure.h"

#include <variant>

// The end of capture work that a stop() or a newer start overtook. Callers
// take it as stale work with nothing to report.
struct CaptureCancelled {
    bool operator==(const CaptureCancelled &) const = default;
};

// What an audio capture operation fails with.
using AudioCaptureFailure = std::variant<CaptureError, PlatformError, CaptureCancelled>;

bool isCancellation(const AudioCaptureFailure &failure);
// The text shown to the user; empty for a cancellation, which is not shown.
QString errorDescription(const AudioCaptureFailure &failure);
