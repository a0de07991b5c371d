/*
 * Converts error kinds to fixed names and back through one shared table, so the two directions
 * cannot disagree.
 */
#include "store/StoreError.h"

#include <array>
#include <utility>

namespace {

// Each kind and each name appears once. A new enumerator needs an entry here, because toString has
// no fallback.
constexpr std::array kinds {
    std::pair { StoreErrorKind::noSuchFile, "noSuchFile" },
    std::pair { StoreErrorKind::writeUnknown, "writeUnknown" },
    std::pair { StoreErrorKind::fileSystem, "fileSystem" },
    std::pair { StoreErrorKind::diskFull, "diskFull" },
    std::pair { StoreErrorKind::keychain, "keychain" },
    std::pair { StoreErrorKind::cipher, "cipher" },
    std::pair { StoreErrorKind::json, "json" },
    std::pair { StoreErrorKind::missingKey, "missingKey" },
    std::pair { StoreErrorKind::invalidKey, "invalidKey" },
};

} // namespace

QString toString(StoreErrorKind kind)
{
    for (const auto &[value, text] : kinds) {
        if (value == kind)
            return QString::fromLatin1(text);
    }
    // Getting here is undefined behaviour, so a kind must be in the table before it is passed in.
    Q_UNREACHABLE();
}

// The match is exact, case included: "diskFull" gives its kind, "diskfull" or an empty text gives
// nullopt.
std::optional<StoreErrorKind> storeErrorKindFromString(const QString &text)
{
    for (const auto &[value, name] : kinds) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}
