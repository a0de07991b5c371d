/*
 * Makes the random values and the challenge for a sign-in attempt, then checks the URL that comes
 * back. `random` and `challenge` both end in `base64Url`, so they share one alphabet. `callback`
 * sends the redirect and the received URL through the same `parseUrl`, compares their parts and
 * then reads the query. It checks expiry, URL shape, `code` and `state` in that order, and the
 * first failure picks the error. Nothing is kept between calls: the caller holds the state and the
 * expiry.
 */
#include "PKCE.h"

#include "Graphemes.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <optional>
#include <sys/random.h>

namespace {

constexpr qsizetype randomBytes = 32;
// 32 bytes are 256 bits; at six bits a character that takes 43 characters once the padding is
// dropped.
constexpr qsizetype codeLength = 43;

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// getrandom(2) rather than a library generator: it reports failure instead of
// quietly falling back to a weaker source.
bool kernelRandom(std::span<std::byte> buffer)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // One call may deliver fewer bytes than asked for, so each round requests only the rest,
        // behind what is already filled.
        const ssize_t result = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        // A signal that arrived before any byte was delivered is no failure, so the call is
        // repeated.
        if (result < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too: it would add nothing to `filled` and the loop would never
        // end.
        if (result <= 0)
            return false;
        filled += std::size_t(result);
    }
    return true;
}

// A URL split into its components as written (RFC 3986, appendix B), so that
// an absent component stays distinguishable from an empty one and nothing is
// case-folded. QUrl only decides whether the text is a well-formed URL.
struct UrlParts {
    std::optional<QString> scheme;
    std::optional<QString> host;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;
};

// Qt reports start -1 for a group that took no part and a real position for one that matched
// nothing: "/p" has no query, "/p?" has an empty one.
std::optional<QString> captured(const QRegularExpressionMatch &match, int group)
{
    if (match.capturedStart(group) < 0)
        return std::nullopt;
    return match.captured(group);
}

QString hostOf(const QString &authority)
{
    // Without an "@" the index is -1, so the slice starts at 0 and keeps the whole authority.
    QString host = authority.sliced(authority.lastIndexOf(u'@') + 1);
    // A bracketed IPv6 host has colons of its own, so it ends at the bracket rather than at the
    // last colon.
    if (host.startsWith(u'['))
        return host.first(host.indexOf(u']') + 1);
    const qsizetype port = host.lastIndexOf(u':');
    return port < 0 ? host : host.first(port);
}

std::optional<UrlParts> parseUrl(const QString &text)
{
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;
    // Groups 1 to 5 are scheme, authority, path, query and fragment. Only the path group always
    // takes part, so the others go through `captured`.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:([^:/?#]+):)?(?://([^/?#]*))?([^?#]*)(?:\\?([^#]*))?(?:#(.*))?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    UrlParts parts;
    parts.scheme = captured(match, 1);
    if (const auto authority = captured(match, 2))
        parts.host = hostOf(*authority);
    parts.path = match.captured(3);
    parts.query = captured(match, 4);
    parts.fragment = captured(match, 5);
    return parts;
}

struct QueryItem {
    QString name;
    std::optional<QString> value;
};

QList<QueryItem> queryItems(const std::optional<QString> &query)
{
    QList<QueryItem> items;
    if (!query || query->isEmpty())
        return items;
    // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. Empty
    // pieces are kept: "a=1&" gives two items, the second with an empty name.
    for (const QString &item : query->split(u'&')) {
        // Only the first "=" separates: "a=b=c" is `a` with the value "b=c".
        const qsizetype equals = item.indexOf(u'=');
        const auto decoded
            = [](const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
        if (equals < 0)
            items.append({ decoded(item), std::nullopt });
        else
            items.append({ decoded(item.first(equals)), decoded(item.sliced(equals + 1)) });
    }
    return items;
}

} // namespace

std::expected<QString, AuthenticationError> PKCE::random()
{
    return random(kernelRandom);
}

std::expected<QString, AuthenticationError> PKCE::random(const RandomSource &source)
{
    QByteArray bytes(randomBytes, '\0');
    if (!source(std::as_writable_bytes(std::span(bytes.data(), bytes.size()))))
        return std::unexpected(AuthenticationError::randomFailed);
    return base64Url(bytes);
}

QString PKCE::challenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

std::expected<QString, AuthenticationError>
PKCE::callback(const QString &url, const QString &redirect, const QString &state,
               const QDateTime &expires, const QDateTime &now)
{
    // An unreadable time must not let an old attempt through.
    if (!now.isValid() || !expires.isValid() || !(now < expires))
        return std::unexpected(AuthenticationError::expired);

    const auto expected = parseUrl(redirect);
    if (!expected)
        return std::unexpected(AuthenticationError::invalidCallback);
    const auto received = parseUrl(url);
    if (!received)
        return std::unexpected(AuthenticationError::invalidCallback);
    // Any fragment is refused, even an empty one after a bare "#".
    if (received->scheme != expected->scheme || received->host != expected->host
        || received->path != expected->path || received->fragment)
        return std::unexpected(AuthenticationError::invalidCallback);

    const QList<QueryItem> items = queryItems(received->query);
    const auto named = [&items](const QString &name) {
        QList<QueryItem> found;
        for (const QueryItem &item : items) {
            if (item.name == name)
                found.append(item);
        }
        return found;
    };
    const QList<QueryItem> codes = named(QStringLiteral("code"));
    const QList<QueryItem> states = named(QStringLiteral("state"));
    // Exactly one `code` and one `state` may be present; a repeated, extra or empty item fails the
    // count.
    if (items.size() != 2 || codes.size() != 1 || states.size() != 1)
        return std::unexpected(AuthenticationError::invalidCallback);

    const std::optional<QString> &code = codes.first().value;
    if (!code || Graphemes::count(*code) != codeLength)
        return std::unexpected(AuthenticationError::invalidCallback);
    // A `state` item without "=" has no value, which is unequal even to an empty string.
    if (states.first().value != state)
        return std::unexpected(AuthenticationError::wrongState);
    return *code;
}
