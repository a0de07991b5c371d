/*
 * Gives each sign-in failure a text name and finds the failure again from that name by comparing
 * with toString.
 */
#include "AuthenticationError.h"

QString toString(AuthenticationError error)
{
    switch (error) {
    case AuthenticationError::randomFailed:
        return QStringLiteral("randomFailed");
    case AuthenticationError::invalidCallback:
        return QStringLiteral("invalidCallback");
    case AuthenticationError::expired:
        return QStringLiteral("expired");
    case AuthenticationError::wrongState:
        return QStringLiteral("wrongState");
    }
    Q_UNREACHABLE();
}

std::optional<AuthenticationError> authenticationErrorFromString(const QString &text)
{
    // Only exact names match; the caller must handle nullopt for anything else, including empty
    // text.
    for (AuthenticationError error : allAuthenticationErrors) {
        if (toString(error) == text)
            return error;
    }
    return std::nullopt;
}
