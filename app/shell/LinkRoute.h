#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the shell does with a batch of links handed to it.
enum class LinkEffect {
    // Not a link of the app's scheme, or not one it knows: nothing happens.
    ignore,
    // The main window comes forward; a sign-in under way is left alone.
    raise,
    // The main window comes forward and the welcome sign-in starts.
    raiseAndSignIn,
    // The whole link goes to the sign-in, which checks it.
    completeSignIn,
};

QString toString(LinkEffect effect);
std::optional<LinkEffect> linkEffectFromString(const QString &text);

struct LinkRoute {
    LinkEffect effect = LinkEffect::ignore;
    std::optional<QString> provider;
    std::optional<QString> email;
    QString url;

    // Looks at the first link only; `signInBusy` is whether a browser
    // sign-in is under way.
    static LinkRoute of(const QStringList &urls, bool signInBusy);
};
