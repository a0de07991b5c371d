#pragma once

#include <QString>

#include <optional>

// What went wrong in the session store. The store has no texts of its own
// beyond these descriptions: callers show `description` to the user.
enum class StoreErrorKind {
    // The store was deleted; a write into it is refused.
    noSuchFile,
    // The sealed bytes could not be formed.
    writeUnknown,
    // Reading, writing, listing or removing a file or folder failed.
    fileSystem,
    // A write found no space left on the disk (or the user's quota used up).
    diskFull,
    // The keyring refused or failed a read, write or delete.
    keychain,
    // A sealed file is too short, altered, or sealed under another key, owner
    // or name.
    cipher,
    // The opened plaintext is not the stored value's JSON form.
    json,
    // Sealed files exist but their content key is gone from the keyring.
    missingKey,
    // The keyring holds something that is not a content key.
    invalidKey,
};

QString toString(StoreErrorKind kind);
std::optional<StoreErrorKind> storeErrorKindFromString(const QString &text);

struct StoreError {
    StoreErrorKind kind;
    QString description;
};
