#pragma once

#include "AudioSourceFailure.h"

#include <QString>

#include <optional>

// How a service operation reached by the model failed. `message` is what the
// user sees; `code` is the backend's machine-readable code where it named
// one; `platform` is the sound or display server's own error where one lies
// underneath. A cancelled operation was overtaken by newer work and is never
// shown.
struct ServiceFailure {
    QString message;
    std::optional<QString> code;
    std::optional<AudioSourceFailure> platform;
    bool cancelled = false;

    [[nodiscard]] static ServiceFailure cancellation()
    {
        ServiceFailure failure;
        failure.cancelled = true;
        return failure;
    }
    [[nodiscard]] static ServiceFailure withMessage(QString message)
    {
        ServiceFailure failure;
        failure.message = std::move(message);
        return failure;
    }

    QString description() const { return message; }
    bool operator==(const ServiceFailure &) const = default;
};
