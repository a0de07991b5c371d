/*
 * Goes by the alternative the variant holds; a cancellation matches neither text branch and so
 * reaches the empty string at the end.
 */
#include "AudioCaptureFailure.h"

bool isCancellation(const AudioCaptureFailure &failure)
{
    return std::holds_alternative<CaptureCancelled>(failure);
}

QString errorDescription(const AudioCaptureFailure &failure)
{
    if (const auto *error = std::get_if<CaptureError>(&failure))
        return errorDescription(*error);
    if (const auto *error = std::get_if<PlatformError>(&failure))
        return errorDescription(*error);
    return QString();
}
