/*
 * Turns the sign-in service's three flags into one state, decides when an arriving account starts
 * the welcome sign-in, and converts states to and from their names.
 */
#include "guide/welcome/WelcomeSignIn.h"

#include <array>
#include <utility>

namespace {

// Both conversions read this table, so a new state needs one row here.
constexpr std::array<std::pair<WelcomeSignInState, const char16_t *>, 4> names { {
    { WelcomeSignInState::ready, u"ready" },
    { WelcomeSignInState::notice, u"notice" },
    { WelcomeSignInState::waiting, u"waiting" },
    { WelcomeSignInState::signedIn, u"signedIn" },
} };

} // namespace

QString toString(WelcomeSignInState state)
{
    for (const auto &[value, name] : names)
        if (value == state)
            return QString::fromUtf16(name);
    return {};
}

std::optional<WelcomeSignInState> welcomeSignInStateFromString(const QString &text)
{
    for (const auto &[value, name] : names)
        if (text == QString::fromUtf16(name))
            return value;
    return std::nullopt;
}

namespace WelcomeSignIn {

// With busy and signedIn both true the result is waiting, since the order of the tests is the
// ranking.
WelcomeSignInState state(bool busy, bool signedIn, bool messagePresent)
{
    if (busy)
        return WelcomeSignInState::waiting;
    if (signedIn)
        return WelcomeSignInState::signedIn;
    return messagePresent ? WelcomeSignInState::notice : WelcomeSignInState::ready;
}

bool begins(const std::optional<QString> &before, const std::optional<QString> &after, int step)
{
    return after.has_value() && after != before && step == 0;
}

} // namespace WelcomeSignIn
