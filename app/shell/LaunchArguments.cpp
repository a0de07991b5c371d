/*
 * Picks the links out of a command line, by position after "--" or else by scheme prefix.
 */
#include "shell/LaunchArguments.h"

namespace LaunchArguments {

QStringList urls(const QStringList &arguments)
{
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    if (separator < 0)
        return {};
    return arguments.mid(separator + 1);
}

QStringList links(const QStringList &arguments)
{
    // A "--" with nothing after it gives an empty list; links written before it are not picked up.
    if (arguments.contains(QStringLiteral("--")))
        return urls(arguments);
    QStringList links;
    for (const QString &argument : arguments.mid(1)) {
        if (argument.startsWith(QStringLiteral("com.tesrano.desktop:")))
            links.append(argument);
    }
    return links;
}

} // namespace LaunchArguments
