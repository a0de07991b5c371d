/*
 * Listens to the root window's reports about its children and raises the kept window when a window
 * of another program is mapped or restacked. The constructor widens the event selection and
 * installs the filter, which sorts the events and calls raise(). Each raise is itself reported as
 * a restack, so ours() has to leave out the application's own windows, or the raises would go on
 * without end.
 */
#include "X11KeepAbove.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11KeepAbove::X11KeepAbove(QWindow &window) : m_window(window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // The root's event mask is per client: add to what the platform plugin
    // already selected there instead of replacing it.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr),
        &std::free);
    if (!attributes)
        return;
    // your_event_mask is this connection's own selection, not that of other clients; writing the
    // new bit alone would end the events Qt relies on.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(this);
    // Stays false after an early return above, so the destructor then has no filter to remove.
    m_watching = true;
}

X11KeepAbove::~X11KeepAbove()
{
    if (!m_watching)
        return;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
}

bool X11KeepAbove::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_window.isVisible())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event that a client sent with SendEvent; without it both kinds match
    // the same case.
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY: {
        const auto *mapped = static_cast<const xcb_map_notify_event_t *>(message);
        if (!ours(mapped->window))
            raise();
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // `event` is the window the report was selected on, `window` the one that changed. They
        // differ when the report comes through the root, and are equal when a window reports on
        // itself.
        const auto *configured = static_cast<const xcb_configure_notify_event_t *>(message);
        // Only restacks of top-level windows count; the panel's own raise
        // reports itself too.
        if (configured->event != configured->window && !ours(configured->window))
            raise();
        break;
    }
    default:
        break;
    }
    // False in every case: the filter only watches, and Qt still handles the event.
    return false;
}

bool X11KeepAbove::ours(quint32 window) const
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [window](const QWindow *own) {
        // handle() comes first because winId() would create a native window for one that has none
        // yet.
        return own->handle() && own->winId() == window;
    });
}

void X11KeepAbove::raise()
{
    // Reached only through the filter, which is installed once a connection was found.
    xcb_connection_t *c = connection();
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Without a sibling named, this mode puts the window on top of the whole stack.
    xcb_configure_window(c, xcb_window_t(m_window.winId()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // The app's own open menus and tooltips stay above the panel.
    for (const QWindow *own : QGuiApplication::allWindows()) {
        // These are restacked after the panel, each going to the top in turn; done before it, they
        // would end up underneath.
        if (own->isVisible() && (own->type() == Qt::Popup || own->type() == Qt::ToolTip))
            xcb_configure_window(c, xcb_window_t(own->winId()), XCB_CONFIG_WINDOW_STACK_MODE,
                                 &above);
    }
    xcb_flush(c);
}
