/*
 * Finds out whether a tray is there by asking the X server who owns the tray selection of the
 * app's screen. Nothing is cached.
 */
#include "shell/X11SystemTray.h"

#include "x11/Xcb.h"

#include <string>

namespace X11SystemTray {

std::optional<bool> present()
{
    xcb_connection_t *connection = Xcb::qtConnection();
    if (!connection)
        return std::nullopt;
    // For screen 0 the name is _NET_SYSTEM_TRAY_S0.
    const xcb_atom_t atom
        = Xcb::atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(Xcb::displayScreenNumber()));
    if (atom == XCB_ATOM_NONE)
        return false;
    const auto owner = Xcb::owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom), nullptr));
    // A missing reply counts as no tray, not as being off X11.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace X11SystemTray
