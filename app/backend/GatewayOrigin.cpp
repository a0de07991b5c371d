/*
 * Checks the text of an origin setting and builds request URLs from the result. The checks of
 * validate run from shape through host to scheme, and the first to fail picks the message.
 * endpoint checks nothing itself, so it relies on an origin that validate accepted.
 */
#include "backend/GatewayOrigin.h"

namespace {

QString shapeMessage()
{
    return QStringLiteral("Enter the gateway origin without a path or credentials.");
}

QString schemeMessage()
{
    return QStringLiteral("HTTPS is required. Debug builds also support localhost.");
}

} // namespace

namespace GatewayOrigin {

QString builtIn()
{
    return QStringLiteral(TESRANO_BACKEND_ORIGIN);
}

std::expected<QUrl, GatewayFailure> validate(const QString &text)
{
    // Strict mode reports malformed text as invalid instead of repairing it. Text without a
    // scheme, such as "example.com", parses as a relative URL and is refused too.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::unexpected(GatewayFailure { shapeMessage(), std::nullopt });
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.isEmpty() && path != QLatin1String("/"))
        return std::unexpected(GatewayFailure { shapeMessage(), std::nullopt });
    if (url.hasQuery() || url.hasFragment() || !url.userName().isEmpty()
        || !url.password().isEmpty() || url.userInfo().contains(QLatin1Char(':'))
        || text.contains(QLatin1Char('@')))
        return std::unexpected(GatewayFailure { shapeMessage(), std::nullopt });
    const QString host = url.host(QUrl::FullyEncoded);
    // An origin without a host would send requests (and tokens) to wherever the
    // network library resolves an empty name; it is refused like a bad shape.
    if (host.isEmpty())
        return std::unexpected(GatewayFailure { shapeMessage(), std::nullopt });
    const bool localPlain = url.scheme() == QLatin1String("http")
        && (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"));
    if (url.scheme() != QLatin1String("https") && !localPlain)
        return std::unexpected(GatewayFailure { schemeMessage(), std::nullopt });
    return url;
}

QUrl endpoint(const QUrl &origin, const QString &path)
{
    QUrl url = origin;
    QString joined = path;
    while (joined.startsWith(QLatin1Char('/')))
        joined.remove(0, 1);
    // Replaces the origin's path, so an origin ending in "/" gives no double slash: "//v1/assist"
    // becomes "/v1/assist". A "?" in the path is encoded and starts no query.
    url.setPath(QLatin1Char('/') + joined);
    return url;
}

} // namespace GatewayOrigin
