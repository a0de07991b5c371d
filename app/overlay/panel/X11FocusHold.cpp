/*
 * Takes the keyboard for the window and, until a deadline passes, takes it again whenever a native
 * focus-out event says it has gone. The filter sits in the event dispatcher from construction to
 * destruction; the deadline alone decides whether it acts.
 */
#include "overlay/panel/X11FocusHold.h"

#include "overlay/panel/PanelX11.h"
#include "x11/Xcb.h"

#include <QAbstractEventDispatcher>

X11FocusHold::X11FocusHold(QWindow &window) : m_window(window)
{
    if (!PanelX11::available())
        return;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(this);
    m_watching = true;
}

X11FocusHold::~X11FocusHold()
{
    if (!m_watching)
        return;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
}

void X11FocusHold::hold(int milliseconds)
{
    if (!m_watching)
        return;
    // A later call replaces the deadline instead of adding to it. Before the first call the timer
    // counts as expired, so the filter lets everything pass.
    m_until.setRemainingTime(milliseconds);
    PanelX11::focus(m_window.winId());
}

bool X11FocusHold::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_until.hasExpired())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events another client sent, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_FOCUS_OUT)
        return false;
    const auto *out = static_cast<const xcb_focus_out_event_t *>(message);
    // Grabs (a global shortcut's key, a menu) hand the keyboard back by
    // themselves; focus into a window inside this one stays with it.
    if (out->event == xcb_window_t(m_window.winId()) && out->mode == XCB_NOTIFY_MODE_NORMAL
        && out->detail != XCB_NOTIFY_DETAIL_INFERIOR)
        PanelX11::focus(m_window.winId());
    // The event is never swallowed: Qt still sees the focus leave.
    return false;
}
