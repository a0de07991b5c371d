/*
 * Decides which programs are kept out of the source list, by process id or by window class.
 * isOwnApplication() is the narrower test and is also used to build filters;
 * isExcludedApplication() adds a fixed list of names to it.
 */
#include "SourceExclusion.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const QString ownClass = QStringLiteral("tesrano");

bool hasClass(const ShareableApplication &application, const QString &name)
{
    // Either part of the window class may match, but the whole string must: a longer name that
    // contains the entry does not count.
    return application.instanceName.compare(name, Qt::CaseInsensitive) == 0
        || application.className.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

bool isOwnApplication(const ShareableApplication &application)
{
    // The class test also catches another running instance, whose process id differs.
    return application.processID == QCoreApplication::applicationPid()
        || hasClass(application, ownClass);
}

bool isExcludedApplication(const ShareableApplication &application)
{
    static const QStringList secretKeepers {
        QStringLiteral("keepassxc"),
        QStringLiteral("seahorse"),
        QStringLiteral("1password"),
        QStringLiteral("bitwarden"),
    };
    if (isOwnApplication(application))
        return true;
    for (const QString &name : secretKeepers) {
        if (hasClass(application, name))
            return true;
    }
    return false;
}
