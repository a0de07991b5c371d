/*
 * Decides what a batch of links does to the app, from the parsed link and whether a sign-in is
 * under way. It only returns the decision as a LinkRoute and acts on nothing itself. The checks
 * run in order, and the first that applies settles the effect.
 */
#include "shell/LinkRoute.h"

#include "shell/SchemeLink.h"

#include <array>

QString toString(LinkEffect effect)
{
    switch (effect) {
    case LinkEffect::ignore:
        return QStringLiteral("ignore");
    case LinkEffect::raise:
        return QStringLiteral("raise");
    case LinkEffect::raiseAndSignIn:
        return QStringLiteral("raiseAndSignIn");
    case LinkEffect::completeSignIn:
        return QStringLiteral("completeSignIn");
    }
    return {};
}

std::optional<LinkEffect> linkEffectFromString(const QString &text)
{
    constexpr std::array effects { LinkEffect::ignore, LinkEffect::raise,
                                   LinkEffect::raiseAndSignIn, LinkEffect::completeSignIn };
    for (const LinkEffect effect : effects) {
        if (toString(effect) == text)
            return effect;
    }
    return std::nullopt;
}

LinkRoute LinkRoute::of(const QStringList &urls, bool signInBusy)
{
    const auto link = SchemeLink::fromUrls(urls);
    if (!link)
        return {};
    LinkRoute route;
    route.url = link->url;
    // Tested before signInBusy, because a callback completes a sign-in and must get through while
    // one is under way.
    if (link->path == SchemeLinkPath::authCallback) {
        route.effect = LinkEffect::completeSignIn;
        return route;
    }
    // The provider and email stay unset here, so the route carries nothing to start a second
    // sign-in with.
    if (signInBusy) {
        route.effect = LinkEffect::raise;
        return route;
    }
    route.effect = LinkEffect::raiseAndSignIn;
    route.provider = link->provider;
    route.email = link->email;
    return route;
}
