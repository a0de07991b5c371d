#pragma once

#include "AuthenticationError.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <expected>
#include <functional>
#include <span>

// Helpers of the browser sign-in with a code verifier (RFC 7636, method
// S256). Values are base64url without padding.
namespace PKCE {

// Fills the whole buffer with secure random bytes; false when it could not.
using RandomSource = std::function<bool(std::span<std::byte>)>;

// 32 bytes from the kernel's random source, encoded: 43 characters. Used for
// both the state and the code verifier of a sign-in attempt.
[[nodiscard]] std::expected<QString, AuthenticationError> random();
[[nodiscard]] std::expected<QString, AuthenticationError> random(const RandomSource &source);

// SHA-256 of the verifier's UTF-8 bytes, encoded.
QString challenge(const QString &verifier);

// Checks the URL the browser sent back against the attempt and returns its
// authorisation code. `url` is the text as received: it is untrusted and
// compared as written, without normalising it. The attempt is void from
// `expires` on.
[[nodiscard]] std::expected<QString, AuthenticationError>
callback(const QString &url, const QString &redirect, const QString &state,
         const QDateTime &expires, const QDateTime &now);

} // namespace PKCE
