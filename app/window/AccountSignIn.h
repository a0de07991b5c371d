#pragma once

#include <QString>

#include <optional>

// The sign-in row of the Account page, decided by the credentials and the
// busy state of the sign-in service.
enum class AccountSignIn { continueInBrowser, waitingForBrowser, signedIn, syntheticAccount };

QString toString(AccountSignIn state);
std::optional<AccountSignIn> accountSignInFromString(const QString &text);

struct AccountSignInState {
    AccountSignIn row = AccountSignIn::continueInBrowser;
    // The origin can be edited only while signed out and idle.
    bool originEditable = true;

    // `realAccount` counts only while `signedIn`.
    static AccountSignInState make(bool signedIn, bool realAccount, bool busy);
    bool operator==(const AccountSignInState &) const = default;
};
