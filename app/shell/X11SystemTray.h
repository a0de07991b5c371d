#pragma once

#include <optional>

// The X11 system tray (XEmbed) of the app's display: a tray is there while
// some program owns the screen's _NET_SYSTEM_TRAY_S<n> selection.
namespace X11SystemTray {

// Whether a tray is there now; no value when the app is not on X11.
std::optional<bool> present();

} // namespace X11SystemTray
