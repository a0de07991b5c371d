/*
 * Puts the shortcut service together from the X11 backend and labeler in both kinds of session,
 * and tells it from the process environment whether the session is a Wayland one.
 */
#include "overlay/shortcuts/SystemShortcuts.h"

#include "overlay/shortcuts/X11HotKeyBackend.h"
#include "overlay/shortcuts/X11KeyLabeler.h"

#include <QProcessEnvironment>

bool waylandSession(const QProcessEnvironment &environment)
{
    // A WAYLAND_DISPLAY set to nothing counts as unset.
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland")
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

std::unique_ptr<ShortcutService> makeSystemShortcuts(QSettings &settings)
{
    return std::make_unique<ShortcutService>(
        settings, std::make_unique<X11HotKeyBackend>(), std::make_unique<X11KeyLabeler>(),
        waylandSession(QProcessEnvironment::systemEnvironment()));
}
