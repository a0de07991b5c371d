/*
 * Names the kinds of request errors and builds the errors themselves. Both lookups search one
 * table, so a name written by one is read back by the other.
 */
#include "backend/RequestError.h"

#include <array>
#include <utility>

namespace {

// A kind without a row here gets an empty name, and a text that matches no row gives no kind.
constexpr std::array kindNames {
    std::pair { RequestErrorKind::gateway, "gateway" },
    std::pair { RequestErrorKind::transport, "transport" },
    std::pair { RequestErrorKind::cancelled, "cancelled" },
    std::pair { RequestErrorKind::decoding, "decoding" },
    std::pair { RequestErrorKind::keychain, "keychain" },
};

} // namespace

QString toString(RequestErrorKind kind)
{
    for (const auto &[value, name] : kindNames) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<RequestErrorKind> requestErrorKindFromString(const QString &text)
{
    for (const auto &[value, name] : kindNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

RequestError RequestError::gateway(GatewayFailure failure)
{
    return RequestError { RequestErrorKind::gateway, std::move(failure) };
}

RequestError RequestError::of(RequestErrorKind kind, QString message)
{
    // Such a failure carries no code, only its message.
    return RequestError { kind, GatewayFailure { std::move(message), std::nullopt } };
}
