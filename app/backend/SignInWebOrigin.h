#pragma once

#include "backend/GatewayFailure.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// Which web origin the sign-in page must come from, and the check of the page
// address the backend hands out: the browser is never sent to a page on
// another origin than the one the user configured or the app was built with.
namespace SignInWebOrigin {

QString builtIn();

// The configured origin when there is one; the built-in one when the gateway
// is the built-in backend host; otherwise the gateway's own origin.
QString expected(const std::optional<QString> &configured, const QUrl &validatedBase,
                 const QString &baseURL);

// Refuses with "The sign-in URL does not match the configured gateway." an
// expected origin that is not a bare origin (or is plain HTTP other than the
// gateway's own), and a page with user information or on another scheme, host
// or port. An absent port never matches an explicit one.
[[nodiscard]] std::expected<QUrl, GatewayFailure>
check(const QString &browserURL, const QString &expectedOrigin, const QUrl &validatedBase);

} // namespace SignInWebOrigin
