#include "shell/GraphicalSession.h"

#include <QDir>
#include <QFileInfo>

namespace GraphicalSession {

bool reachable(const QStringList &arguments, const QProcessEnvironment &environment)
{
    // A platform the user chose is Qt's to try, and to say why it failed.
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    const QStringList options = separator < 0 ? arguments : arguments.first(separator);
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()
        || options.contains(QStringLiteral("-platform"))
        || options.contains(QStringLiteral("--platform")))
        return true;
    for (const char *display : { "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET" }) {
        if (!environment.value(QString::fromLatin1(display)).isEmpty())
            return true;
    }
    // Wayland's clients fall back on this socket when no display is named.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty()
        && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("wayland-0")));
}

QString missing()
{
    return QStringLiteral("tesrano: Tesrano needs a graphical session, and none was found: "
                          "neither DISPLAY nor WAYLAND_DISPLAY is set.");
}

} // namespace GraphicalSession
