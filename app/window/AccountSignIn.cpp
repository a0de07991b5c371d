/*
 * Reduces the flags of the sign-in service to one row state, and converts that state to and from
 * its name through one shared table, where a value or text without an entry gives an empty string
 * or nullopt.
 */
#include "AccountSignIn.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<AccountSignIn, const char *>, 4> names { {
    { AccountSignIn::continueInBrowser, "continueInBrowser" },
    { AccountSignIn::waitingForBrowser, "waitingForBrowser" },
    { AccountSignIn::signedIn, "signedIn" },
    { AccountSignIn::syntheticAccount, "syntheticAccount" },
} };

} // namespace

QString toString(AccountSignIn state)
{
    for (const auto &[value, name] : names)
        if (value == state)
            return QString::fromLatin1(name);
    return {};
}

std::optional<AccountSignIn> accountSignInFromString(const QString &text)
{
    for (const auto &[value, name] : names)
        if (text == QLatin1String(name))
            return value;
    return std::nullopt;
}

AccountSignInState AccountSignInState::make(bool signedIn, bool realAccount, bool busy)
{
    // The order decides: signed in wins over busy, so make(true, false, true) gives
    // syntheticAccount, not waitingForBrowser.
    if (signedIn)
        return { realAccount ? AccountSignIn::signedIn : AccountSignIn::syntheticAccount, false };
    if (busy)
        return { AccountSignIn::waitingForBrowser, false };
    return { AccountSignIn::continueInBrowser, true };
}
