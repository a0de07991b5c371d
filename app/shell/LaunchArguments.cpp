#include "shell/LaunchArguments.h"

namespace LaunchArguments {

QStringList urls(const QStringList &arguments)
{
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    if (separator < 0)
        return {};
    return arguments.mid(separator + 1);
}

} // namespace LaunchArguments
