#pragma once

#include "store/Keychain.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>

// The identifier of this installation, sent with every sign-in: an uppercase
// UUID kept in the keychain item "installation". Made by the first sign-in
// that finds no readable value; logout keeps it.
namespace InstallationIdentifier {

QString account();

[[nodiscard]] QCoro::Task<std::expected<QString, KeychainError>> obtain(Keychain keychain);

} // namespace InstallationIdentifier
