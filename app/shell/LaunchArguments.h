#pragma once

#include <QStringList>

namespace LaunchArguments {

// The URLs the desktop passed: every argument after the first "--" (the
// handler's command line is "tesrano -- %u", so a URL is never read as an
// option).
QStringList urls(const QStringList &arguments);

// The links of a start: what follows "--" when it is there; otherwise the
// arguments written in the app's own scheme, so that a link typed on the
// command line is never read as an option either.
QStringList links(const QStringList &arguments);

} // namespace LaunchArguments
