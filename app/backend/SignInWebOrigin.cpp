/*
 * Decides which origin a sign-in page must have and checks a page address against it. The expected
 * origin is itself checked first, since the page is then compared with it, and each refusal gives
 * the same message.
 */
#include "backend/SignInWebOrigin.h"

#include "backend/GatewayOrigin.h"

namespace {

[[nodiscard]] GatewayFailure mismatch()
{
    return GatewayFailure {
        QStringLiteral("The sign-in URL does not match the configured gateway."), std::nullopt
    };
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // An absent port reads as -1, so an address without a port differs from the same one with 443.
    return a.scheme() == b.scheme() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded)
        && a.port() == b.port();
}

bool hasUserInfo(const QUrl &url)
{
    return !url.userName().isEmpty() || !url.password().isEmpty() || !url.userInfo().isEmpty();
}

} // namespace

namespace SignInWebOrigin {

QString builtIn()
{
    return QStringLiteral(TESRANO_AUTH_WEB_ORIGIN);
}

QString expected(const std::optional<QString> &configured, const QUrl &validatedBase,
                 const QString &baseURL)
{
    if (configured)
        return *configured;
    // Only the hosts are compared here; scheme and port play no part in this choice.
    if (validatedBase.host() == QUrl(GatewayOrigin::builtIn()).host())
        return builtIn();
    return baseURL;
}

std::expected<QUrl, GatewayFailure> check(const QString &browserURL, const QString &expectedOrigin,
                                          const QUrl &validatedBase)
{
    const QUrl origin(expectedOrigin, QUrl::StrictMode);
    if (!origin.isValid() || origin.isRelative() || origin.host().isEmpty())
        return std::unexpected(mismatch());
    const QString path = origin.path(QUrl::FullyEncoded);
    // A lone slash counts as no path, so an origin with or without it is accepted.
    if ((!path.isEmpty() && path != QLatin1String("/")) || hasUserInfo(origin) || origin.hasQuery()
        || origin.hasFragment())
        return std::unexpected(mismatch());
    if (origin.scheme() != QLatin1String("https") && !sameOrigin(origin, validatedBase))
        return std::unexpected(mismatch());

    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // repair it.
    const QUrl page(browserURL, QUrl::StrictMode);
    if (!page.isValid() || page.isRelative() || hasUserInfo(page) || !sameOrigin(page, origin))
        return std::unexpected(mismatch());
    return page;
}

} // namespace SignInWebOrigin
