#include "overlay/panel/X11Compositor.h"

#include "x11/Xcb.h"

#include <string>

std::optional<bool> X11Compositor::running()
{
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c)
        return std::nullopt;
    // A compositing manager owns the selection of the screen it composites:
    // the app's screen is the one its windows are on.
    const xcb_atom_t atom
        = Xcb::atom(c, "_NET_WM_CM_S" + std::to_string(Xcb::displayScreenNumber()));
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto owner
        = Xcb::owned(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr));
    if (!owner)
        return std::nullopt;
    return owner->owner != XCB_NONE;
}
