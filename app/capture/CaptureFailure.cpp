/*
 * Picks the message by the type a failure holds. Each alternative needs its own overload, or the
 * call would convert back to CaptureFailure and recurse forever.
 */
#include "CaptureFailure.h"

QString errorDescription(const PlatformError &error)
{
    return error.message;
}

QString errorDescription(const CaptureFailure &failure)
{
    return std::visit([](const auto &error) { return errorDescription(error); }, failure);
}
