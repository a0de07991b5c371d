#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the model needs of the sign-in and backend client.
class AuthPort {
public:
    virtual ~AuthPort() = default;

    // Names the signed-in account's store: the backend origin, ":" and the
    // user identifier; absent while signed out.
    virtual std::optional<QString> accountOwner() const = 0;

    // Set by the owner; called on the main thread after a completed sign-in
    // with the user identifier, and after a sign-out with absent.
    std::function<void(std::optional<QString>)> onAccountChange;
};
