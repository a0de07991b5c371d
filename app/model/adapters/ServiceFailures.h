/*
 * Declares one overload for each failure type, so a caller converts by passing the failure it
 * holds; the argument is only read and the result is a new value.
 */
#pragma once

#include "model/ServiceFailure.h"

#include "backend/GatewayFailure.h"
#include "backend/RequestError.h"
#include "capture/CaptureFailure.h"
#include "capture/audio/AudioCaptureFailure.h"

// The services' own failures as the model takes them.
[[nodiscard]] ServiceFailure serviceFailure(const CaptureFailure &failure);
[[nodiscard]] ServiceFailure serviceFailure(const AudioCaptureFailure &failure);
[[nodiscard]] ServiceFailure serviceFailure(const GatewayFailure &failure);
[[nodiscard]] ServiceFailure serviceFailure(const RequestError &error);
