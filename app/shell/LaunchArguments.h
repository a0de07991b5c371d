#pragma once

#include <QStringList>

namespace LaunchArguments {

// The URLs the desktop passed: every argument after the first "--" (the
// handler's command line is "tesrano -- %u", so a URL is never read as an
// option).
QStringList urls(const QStringList &arguments);

} // namespace LaunchArguments
