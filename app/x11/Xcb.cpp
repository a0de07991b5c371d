/*
 * Finds Qt's X11 connection and, from the display name, the screen and root window the app uses,
 * and interns atoms. Failed lookups come back as null or a NONE value, which callers must check.
 */
#include "x11/Xcb.h"

#include <QGuiApplication>

namespace Xcb {

xcb_connection_t *qtConnection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

int displayScreenNumber()
{
    char *host = nullptr;
    int display = 0;
    int number = 0;
    if (xcb_parse_display(nullptr, &host, &display, &number) == 0)
        number = 0;
    // The parser allocates the host string with malloc; after a failed parse the pointer may still
    // be null, which free accepts.
    std::free(host);
    return number;
}

xcb_screen_t *screen(xcb_connection_t *connection, int number)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The number counts down as the iterator advances: 1 skips one screen and returns the second.
    for (; screens.rem > 0; --number, xcb_screen_next(&screens)) {
        if (number == 0)
            return screens.data;
    }
    return nullptr;
}

xcb_window_t root(xcb_connection_t *connection)
{
    const xcb_screen_t *found = screen(connection, displayScreenNumber());
    return found ? found->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t *connection, std::string_view name)
{
    // The 0 asks the server to create the atom if the name is new. Waiting for the reply blocks
    // for a round trip.
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace Xcb
