#include "overlay/panel/X11Compositor.h"

#include "x11/Xcb.h"

#include <string>

std::optional<bool> X11Compositor::running()
{
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c)
        return std::nullopt;
    // A compositing manager owns the selection of the screen it composites:
    // the app's screen is the one its windows are on. The panel asks every
    // few seconds; the name's atom is asked for once per connection, which
    // leaves one round trip to the X server a check.
    static xcb_connection_t *named = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (named != c || atom == XCB_ATOM_NONE) {
        atom = Xcb::atom(c, "_NET_WM_CM_S" + std::to_string(Xcb::displayScreenNumber()));
        named = c;
    }
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto owner
        = Xcb::owned(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr));
    if (!owner)
        return std::nullopt;
    return owner->owner != XCB_NONE;
}
