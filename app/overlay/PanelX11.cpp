/*
 * Asks the X server which window is active and hands activation or keyboard focus to another, over
 * Qt's own xcb connection. That connection is looked up on each call; without X11 the calls do
 * nothing or return no value. activate() sends a request to the window manager, while focus() and
 * releaseFocus() set the input focus at the server directly. These three flush at once, since xcb
 * may otherwise keep the requests in its buffer.
 */
#include "PanelX11.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The source indication of a pager.
constexpr std::uint32_t sourcePager = 2;

xcb_connection_t *connection()
{
    // qApp is null before the application object exists, and the interface is null on another
    // platform: both count as no connection.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 creates an atom nobody has named yet, so XCB_ATOM_NONE comes back only when the
    // request fails. Waiting for the reply costs a round trip to the server.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The message has room for five 32-bit values, so `data` may hold at most five; the rest stay
// zero.
void sendToRoot(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (const std::uint32_t value : data)
        event.data.data32[i++] = value;
    // A window manager selects substructure redirection on the root, which is how a message sent
    // with these masks reaches it.
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

bool PanelX11::available()
{
    return connection() != nullptr;
}

std::optional<WId> PanelX11::activeWindow()
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        c, 0, rootWindow(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // An unset property still gets a reply, with a length of zero, so the length is checked before
    // a window id is read.
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return std::nullopt;
    const xcb_window_t window = *static_cast<xcb_window_t *>(xcb_get_property_value(reply.get()));
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // A window manager may go on naming a window it has put away (Openbox
    // does, for seconds, under load): such a window cannot take the keyboard
    // back.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    return WId(window);
}

void PanelX11::activate(WId window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    sendToRoot(c, xcb_window_t(window), atom(c, "_NET_ACTIVE_WINDOW"),
               { sourcePager, XCB_CURRENT_TIME, 0 });
    xcb_flush(c);
}

void PanelX11::focus(WId window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // If the window later stops being viewable, the focus falls back to its parent.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(c);
}

void PanelX11::releaseFocus()
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // With the pointer root as focus, keys go to the window under the pointer, so no particular
    // window holds the keyboard.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_flush(c);
}
