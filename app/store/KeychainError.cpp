/*
 * Gives "Keychain error 3", followed by a colon and any non-empty detail.
 */
#include "KeychainError.h"

QString KeychainError::description() const
{
    const QString head = QStringLiteral("Keychain error %1").arg(status);
    return detail.isEmpty() ? head : head + QStringLiteral(": ") + detail;
}
