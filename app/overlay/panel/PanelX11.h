#pragma once

#include <QWindow>

#include <optional>

// The few focus requests of the panel that Qt does not make, over the X
// connection of the application. Each does nothing off X11.
namespace PanelX11 {

bool available();
// The window the window manager reports as active, if it is on screen.
std::optional<WId> activeWindow();
// Asks the window manager to activate `window` as a pager would, which it
// grants even while another application holds the focus.
void activate(WId window);
// Gives the keyboard to a window directly, past the window manager.
void focus(WId window);
// Lets the keyboard focus follow the pointer again.
void releaseFocus();

} // namespace PanelX11
