#include "overlay/shortcuts/SystemShortcuts.h"

#include "overlay/shortcuts/X11HotKeyBackend.h"
#include "overlay/shortcuts/X11KeyLabeler.h"

std::unique_ptr<ShortcutService> makeSystemShortcuts(QSettings &settings)
{
    return std::make_unique<ShortcutService>(settings, std::make_unique<X11HotKeyBackend>(),
                                             std::make_unique<X11KeyLabeler>());
}
