#include "shell/X11TaskbarPresence.h"

#include "x11/Xcb.h"

#include <QEvent>

#include <vector>

namespace {

// The window's own list, for a window the window manager does not manage
// now; it reads the list when the window is mapped.
void writeProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t state,
                   xcb_atom_t skip, bool shown)
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) {
            if (values[i] != skip)
                atoms.push_back(values[i]);
        }
    }
    free(reply);
    if (!shown)
        atoms.push_back(skip);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
}

// The standard request to the window manager for a mapped window.
void askWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t state,
                      xcb_atom_t skip, bool shown)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = shown ? 0 : 1; // _NET_WM_STATE_REMOVE or _ADD
    message.data.data32[1] = skip;
    message.data.data32[3] = 1; // from a normal application
    xcb_send_event(connection, 0, Xcb::root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
}

} // namespace

X11TaskbarPresence::X11TaskbarPresence(QObject *parent) : QObject(parent) { }

void X11TaskbarPresence::attach(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    apply(m_window && m_window->isVisible());
}

void X11TaskbarPresence::setShownInTaskbar(bool shown)
{
    m_shown = shown;
    apply(m_window && m_window->isVisible());
}

bool X11TaskbarPresence::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager drops the list when a window is withdrawn; it is
    // written again just before the window is mapped, and Qt keeps it.
    if (watched == m_window && event->type() == QEvent::Show)
        apply(false);
    return QObject::eventFilter(watched, event);
}

void X11TaskbarPresence::apply(bool mapped)
{
    xcb_connection_t *connection = Xcb::qtConnection();
    if (!connection || !m_window || !m_window->windowHandle())
        return;
    const auto window = static_cast<xcb_window_t>(m_window->winId());
    const xcb_atom_t state = Xcb::atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = Xcb::atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    if (mapped)
        askWindowManager(connection, window, state, skip, m_shown);
    else
        writeProperty(connection, window, state, skip, m_shown);
    xcb_flush(connection);
}
