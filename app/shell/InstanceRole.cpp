#include "shell/InstanceRole.h"

QString toString(InstanceRole role)
{
    switch (role) {
    case InstanceRole::primary:
        return QStringLiteral("primary");
    case InstanceRole::handedOff:
        return QStringLiteral("handedOff");
    }
    return {};
}

std::optional<InstanceRole> instanceRoleFromString(const QString &text)
{
    for (const InstanceRole role : { InstanceRole::primary, InstanceRole::handedOff }) {
        if (toString(role) == text)
            return role;
    }
    return std::nullopt;
}
