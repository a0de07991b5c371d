#pragma once

#include <QString>

#include <optional>

// What the welcome screen shows of the sign-in service.
enum class WelcomeSignInState { ready, notice, waiting, signedIn };

QString toString(WelcomeSignInState state);
std::optional<WelcomeSignInState> welcomeSignInStateFromString(const QString &text);

namespace WelcomeSignIn {

// Busy wins; an account hides any message.
WelcomeSignInState state(bool busy, bool signedIn, bool messagePresent);

// The Continue button reads "Waiting for sign-in…" and is disabled only
// while waiting.
inline bool continueEnabled(WelcomeSignInState state)
{
    return state != WelcomeSignInState::waiting;
}

// Whether a change of the signed-in account from `before` to `after` starts
// the welcome sign-in: only an account that arrives (or replaces another)
// while the guide is on its welcome step; a sign-out does nothing.
bool begins(const std::optional<QString> &before, const std::optional<QString> &after, int step);

} // namespace WelcomeSignIn
