#pragma once

#include <QString>

#include <array>
#include <optional>

// Failures of the browser sign-in helpers. They carry no text: the sign-in
// flow decides what the user is told.
enum class AuthenticationError {
    // The secure random source reported a failure.
    randomFailed,
    // The callback URL is not the registered redirect, or is malformed.
    invalidCallback,
    // The sign-in attempt is too old.
    expired,
    // The callback's state does not match the attempt's.
    wrongState,
};

inline constexpr std::array<AuthenticationError, 4> allAuthenticationErrors {
    AuthenticationError::randomFailed,
    AuthenticationError::invalidCallback,
    AuthenticationError::expired,
    AuthenticationError::wrongState,
};

QString toString(AuthenticationError error);
[[nodiscard]] std::optional<AuthenticationError> authenticationErrorFromString(const QString &text);
