/*
 * Reads and moves the keyboard focus with raw xcb requests on Qt's own connection, fetched anew in
 * each call. Activation goes as a message to the root window, for the window manager to act on,
 * while the two direct focus calls go to the X server itself. Those that change something flush
 * before they return.
 */
#include "overlay/panel/PanelX11.h"

#include "x11/Xcb.h"

namespace {

// The source indication of a pager.
constexpr std::uint32_t sourcePager = 2;

void sendToRoot(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data)
{
    // Zeroed first, so data words the caller leaves out go as 0. The message has room for five
    // 32-bit words, and `data` must not hold more.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (const std::uint32_t value : data)
        event.data.data32[i++] = value;
    // The window manager is the client that selects substructure redirection on the root, so this
    // mask is what gets the message to it.
    xcb_send_event(c, 0, Xcb::root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

bool PanelX11::available()
{
    return Xcb::qtConnection() != nullptr;
}

std::optional<WId> PanelX11::activeWindow()
{
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        c, 0, Xcb::root(c), Xcb::atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    const auto reply = Xcb::owned(xcb_get_property_reply(c, cookie, nullptr));
    // A missing property still gives a reply, with a length of zero, so the length is checked
    // before the value is read.
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return std::nullopt;
    const xcb_window_t window = *static_cast<xcb_window_t *>(xcb_get_property_value(reply.get()));
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // A window manager may go on naming a window it has put away (Openbox
    // does, for seconds, under load): such a window cannot take the keyboard
    // back.
    const auto attributes = Xcb::owned(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    return WId(window);
}

void PanelX11::activate(WId window)
{
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c)
        return;
    sendToRoot(c, xcb_window_t(window), Xcb::atom(c, "_NET_ACTIVE_WINDOW"),
               { sourcePager, XCB_CURRENT_TIME, 0 });
    // xcb only queues requests; without the flush this one could wait until something else writes
    // to the connection.
    xcb_flush(c);
}

void PanelX11::focus(WId window)
{
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c)
        return;
    // If the window later goes out of view, the server passes the focus to its nearest viewable
    // parent.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(c);
}

void PanelX11::releaseFocus()
{
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c)
        return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_flush(c);
}
