#pragma once

#include <QString>

// The SHA-256 digest of the owner string's UTF-8 bytes as 64 lower-case hex
// digits. It names the owner's store folder and content-key item, so the
// owner text itself never reaches a path.
QString ownerHash(const QString &owner);

// The keyring account that holds an owner's content key.
QString contentKeyAccount(const QString &owner);
