#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Whether a start can reach a graphical platform: a platform the user chose
// (QT_QPA_PLATFORM, or Qt's -platform option before "--"), an X11 display,
// or a Wayland one, named or the socket Wayland clients fall back on. Without
// one, the application object cannot be made at all.
namespace GraphicalSession {

// `arguments` start with the program.
bool reachable(const QStringList &arguments, const QProcessEnvironment &environment);

// The one line a start without one ends with.
QString missing();

} // namespace GraphicalSession
