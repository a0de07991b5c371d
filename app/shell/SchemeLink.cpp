/*
 * Turns the first URL handed over into a SchemeLink, or into nothing. The checks narrow step by
 * step: the scheme as text, a strict parse, no authority, a known path. Only a start link has its
 * query read; a callback link carries just its path and the whole text.
 */
#include "shell/SchemeLink.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

QString scheme()
{
    return QStringLiteral("com.tesrano.desktop");
}

std::optional<QString> firstValue(const QUrlQuery &query, const QString &name)
{
    // The first match decides, even when empty: "email=&email=a" gives no value.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}

} // namespace

QString toString(SchemeLinkPath path)
{
    switch (path) {
    case SchemeLinkPath::authStart:
        return QStringLiteral("/auth/start");
    case SchemeLinkPath::authCallback:
        return QStringLiteral("/auth/callback");
    }
    return {};
}

std::optional<SchemeLinkPath> schemeLinkPathFromString(const QString &text)
{
    // Looking up through toString keeps both directions in step, but a new path must be added to
    // this list too.
    for (const SchemeLinkPath path : { SchemeLinkPath::authStart, SchemeLinkPath::authCallback }) {
        if (toString(path) == text)
            return path;
    }
    return std::nullopt;
}

std::optional<SchemeLink> SchemeLink::fromUrls(const QStringList &urls)
{
    if (urls.isEmpty())
        return std::nullopt;
    const QString &text = urls.first();
    // The URL parser folds the scheme's case; the scheme is compared as sent.
    if (!text.startsWith(scheme() + QLatin1Char(':')))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.authority().isEmpty()
        || text.startsWith(scheme() + QStringLiteral("://")))
        return std::nullopt;
    const auto path = schemeLinkPathFromString(url.path(QUrl::FullyEncoded));
    if (!path)
        return std::nullopt;
    SchemeLink link;
    link.path = *path;
    link.url = text;
    if (*path == SchemeLinkPath::authStart) {
        const QUrlQuery query(url);
        if (firstValue(query, QStringLiteral("provider")) == QStringLiteral("google"))
            link.provider = QStringLiteral("google");
        // Any web page can send this link: an address longer than any real
        // one is dropped rather than passed on.
        link.email = firstValue(query, QStringLiteral("email"));
        // 254 characters pass and 255 do not; the link itself stays valid without the address.
        if (link.email && link.email->size() > maximumEmailLength)
            link.email.reset();
    }
    return link;
}
