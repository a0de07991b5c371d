#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The paths of the app's own URL scheme "com.tesrano.desktop".
enum class SchemeLinkPath { authStart, authCallback };

QString toString(SchemeLinkPath path);
std::optional<SchemeLinkPath> schemeLinkPathFromString(const QString &text);

// A link of the app's own scheme, in the form scheme, colon, absolute path:
// "/auth/start" starts the welcome sign-in (with an optional provider and
// e-mail); "/auth/callback" goes whole to the sign-in, which checks it.
struct SchemeLink {
    SchemeLinkPath path = SchemeLinkPath::authStart;
    // The link as received.
    QString url;
    // The longest e-mail address passed on.
    static constexpr qsizetype maximumEmailLength = 254;

    // Only "google" is passed on.
    std::optional<QString> provider;
    std::optional<QString> email;

    // Looks at the first link only. Other schemes (compared exactly), links
    // with a host or user part and other paths give no value.
    static std::optional<SchemeLink> fromUrls(const QStringList &urls);
};
