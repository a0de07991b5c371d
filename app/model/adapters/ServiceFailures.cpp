/*
 * Converts each service's failure type to a ServiceFailure through overloads of one name. Where a
 * type can mean cancellation, that is tested first; platform errors then keep their domain and
 * code, gateway failures keep their code, and the rest keep only a message.
 */
#include "ServiceFailures.h"

namespace {

ServiceFailure platformFailure(const PlatformError &error)
{
    ServiceFailure failure = ServiceFailure::withMessage(errorDescription(error));
    failure.platform = AudioSourceFailure { error.domain, error.code };
    return failure;
}

} // namespace

ServiceFailure serviceFailure(const CaptureFailure &failure)
{
    if (const auto *platform = std::get_if<PlatformError>(&failure))
        return platformFailure(*platform);
    return ServiceFailure::withMessage(errorDescription(failure));
}

ServiceFailure serviceFailure(const AudioCaptureFailure &failure)
{
    // Tested before the variant is opened, so whatever counts as a cancellation never turns into a
    // failure with a message.
    if (isCancellation(failure))
        return ServiceFailure::cancellation();
    if (const auto *platform = std::get_if<PlatformError>(&failure))
        return platformFailure(*platform);
    return ServiceFailure::withMessage(errorDescription(failure));
}

ServiceFailure serviceFailure(const GatewayFailure &failure)
{
    ServiceFailure converted = ServiceFailure::withMessage(failure.message);
    converted.code = failure.code;
    return converted;
}

ServiceFailure serviceFailure(const RequestError &error)
{
    // A cancelled request returns here without its `failure` being read.
    if (error.kind == RequestErrorKind::cancelled)
        return ServiceFailure::cancellation();
    return serviceFailure(error.failure);
}
