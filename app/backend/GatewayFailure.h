#pragma once

#include <QString>

#include <optional>

// The error of every backend call and of the live speech socket. Its message
// is what the user sees; `code` is the backend's machine-readable code, filled
// only for error events of the live socket.
struct GatewayFailure {
    QString message;
    std::optional<QString> code;

    QString description() const { return message; }
    friend bool operator==(const GatewayFailure &, const GatewayFailure &) = default;
};
