/*
 * Converts a start's role to a fixed text and back, with toString as the one table of names.
 */
#include "shell/InstanceRole.h"

QString toString(InstanceRole role)
{
    switch (role) {
    case InstanceRole::primary:
        return QStringLiteral("primary");
    case InstanceRole::alone:
        return QStringLiteral("alone");
    case InstanceRole::handedOff:
        return QStringLiteral("handedOff");
    case InstanceRole::turnedAway:
        return QStringLiteral("turnedAway");
    }
    return {};
}

std::optional<InstanceRole> instanceRoleFromString(const QString &text)
{
    // Compares exactly, case included. A new role must be added to this list as well as to the
    // switch, or its text reads back as no value.
    for (const InstanceRole role : { InstanceRole::primary, InstanceRole::alone,
                                     InstanceRole::handedOff, InstanceRole::turnedAway }) {
        if (toString(role) == text)
            return role;
    }
    return std::nullopt;
}
