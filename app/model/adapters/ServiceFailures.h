#pragma once

#include "model/ServiceFailure.h"

#include "backend/GatewayFailure.h"
#include "backend/RequestError.h"
#include "capture/AudioCaptureFailure.h"
#include "capture/CaptureFailure.h"

// The services' own failures as the model takes them.
ServiceFailure serviceFailure(const CaptureFailure &failure);
ServiceFailure serviceFailure(const AudioCaptureFailure &failure);
ServiceFailure serviceFailure(const GatewayFailure &failure);
ServiceFailure serviceFailure(const RequestError &error);
