#pragma once

#include "backend/GatewayFailure.h"

#include <QString>

#include <optional>

// Where a failed backend request failed. Only `gateway` failures are the
// gateway's own answers; the others pass on the network's, the decoder's or
// the keychain's description.
enum class RequestErrorKind { gateway, transport, cancelled, decoding, keychain };

QString toString(RequestErrorKind kind);
std::optional<RequestErrorKind> requestErrorKindFromString(const QString &text);

// The error of a backend request: a GatewayFailure, or a failure below it
// whose description is shown as it comes.
struct RequestError {
    RequestErrorKind kind = RequestErrorKind::gateway;
    GatewayFailure failure;

    [[nodiscard]] static RequestError gateway(GatewayFailure failure);
    [[nodiscard]] static RequestError of(RequestErrorKind kind, QString message);

    QString description() const { return failure.message; }
    friend bool operator==(const RequestError &, const RequestError &) = default;
};
