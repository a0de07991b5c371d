#pragma once

#include <QString>

// A failed keychain call. `status` is the secret store's own error number
// (QKeychain::Error); `detail` is the store's description of it, which never
// contains the secret itself. Callers choose the words the user sees.
struct KeychainError {
    int status = 0;
    QString detail;

    QString description() const;
    friend bool operator==(const KeychainError &, const KeychainError &) = default;
};
