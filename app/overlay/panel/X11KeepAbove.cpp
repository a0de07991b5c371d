#include "overlay/panel/X11KeepAbove.h"

#include "x11/Xcb.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

#include <algorithm>
#include <span>
#include <vector>

using Xcb::owned;

namespace {

// The child of the root that holds `window`: the window manager's frame
// around a managed window, the window itself for an unmanaged one.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    while (window != XCB_WINDOW_NONE) {
        const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE)
            return XCB_WINDOW_NONE;
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// The top-level windows that hold the clients the window manager lists:
// its frames, or the clients themselves where it draws none. Empty when the
// window manager keeps no list.
std::vector<xcb_window_t> managedTopLevels(xcb_connection_t *c, xcb_window_t root,
                                           xcb_atom_t stacking)
{
    const auto clients = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    std::vector<xcb_window_t> tops;
    if (!clients || clients->format != 32)
        return tops;
    const auto *listed = static_cast<const xcb_window_t *>(xcb_get_property_value(clients.get()));
    const int count = xcb_get_property_value_length(clients.get()) / int(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i) {
        if (const xcb_window_t top = topLevelOf(c, root, listed[i]); top != XCB_WINDOW_NONE)
            tops.push_back(top);
    }
    return tops;
}

bool isOwnPopup(const QWindow &window)
{
    return window.type() == Qt::Popup || window.type() == Qt::ToolTip;
}

// The top-level windows that hold the app's own dialogs on show.
std::vector<xcb_window_t> ownDialogs(xcb_connection_t *c, xcb_window_t root, const QWindow &panel)
{
    std::vector<xcb_window_t> dialogs;
    for (const QWindow *own : QGuiApplication::allWindows()) {
        if (own != &panel && own->handle() && own->isVisible() && own->type() == Qt::Dialog)
            dialogs.push_back(topLevelOf(c, root, xcb_window_t(own->winId())));
    }
    return dialogs;
}

} // namespace

X11KeepAbove::X11KeepAbove(QWindow &window) : m_window(window)
{
    m_pending.setSingleShot(true);
    m_pending.callOnTimeout([this] { check(false); });
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c)
        return;
    m_root = Xcb::root(c);
    m_stackingAtom = Xcb::atom(c, "_NET_CLIENT_LIST_STACKING");
    m_activeAtom = Xcb::atom(c, "_NET_ACTIVE_WINDOW");
    // The platform plugin watches the root's properties already; the mask is
    // per client, so this only adds to it where it does not. Nothing more is
    // selected there: with the root's substructure, every move of every
    // window would wake the app, and the plugin reads the screens anew at
    // each configure it sees on the root.
    const auto attributes
        = owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr));
    if (!attributes)
        return;
    if (!(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(this);
    m_watching = true;
}

X11KeepAbove::~X11KeepAbove()
{
    if (!m_watching)
        return;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
}

bool X11KeepAbove::restack()
{
    if (!m_watching)
        return false;
    m_pending.stop();
    check(true);
    return true;
}

bool X11KeepAbove::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *changed = static_cast<const xcb_property_notify_event_t *>(message);
        if (changed->window == m_root
            && (changed->atom == m_stackingAtom || changed->atom == m_activeAtom)
            && m_window.isVisible())
            schedule();
        break;
    }
    case XCB_MAP_NOTIFY:
        // Only the app's own windows report their maps here. A menu shown
        // again keeps the place it had when it was made, which may be under
        // the panel.
        if (m_window.isVisible())
            raiseOwnPopup(static_cast<const xcb_map_notify_event_t *>(message)->window);
        break;
    default:
        break;
    }
    return false;
}

void X11KeepAbove::raiseOwnPopup(quint32 window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    const auto own = std::ranges::find_if(windows, [window](const QWindow *candidate) {
        return candidate->handle() && xcb_window_t(candidate->winId()) == window;
    });
    if (own == windows.end() || !isOwnPopup(**own))
        return;
    stackOwnPopups({ window });
}

void X11KeepAbove::stackOwnPopups(const std::vector<quint32> &popups)
{
    xcb_connection_t *c = Xcb::qtConnection();
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, m_root), nullptr));
    if (!tree)
        return;
    // Right above the panel, or above the app's own dialog where one stands
    // over the panel: a dialog's drop-down lists and completer belong over
    // the dialog.
    const auto panel = xcb_window_t(m_window.winId());
    const std::vector<xcb_window_t> dialogs = ownDialogs(c, m_root, m_window);
    const std::span children(xcb_query_tree_children(tree.get()),
                             std::size_t(xcb_query_tree_children_length(tree.get())));
    const auto floor
        = std::ranges::find_if(children.rbegin(), children.rend(), [&](xcb_window_t top) {
              return top == panel || std::ranges::find(dialogs, top) != dialogs.end();
          });
    const xcb_window_t below = floor == children.rend() ? panel : *floor;
    for (const quint32 popup : popups) {
        const std::uint32_t values[] = { below, XCB_STACK_MODE_ABOVE };
        xcb_configure_window(c, popup, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    }
    xcb_flush(c);
}

void X11KeepAbove::schedule()
{
    if (m_pending.isActive())
        return;
    const qint64 since = m_sinceCheck.isValid() ? m_sinceCheck.elapsed() : minimumRestackIntervalMs;
    m_pending.start(int(std::max<qint64>(0, minimumRestackIntervalMs - since)));
}

void X11KeepAbove::check(bool force)
{
    m_sinceCheck.restart();
    xcb_connection_t *c = Xcb::qtConnection();
    if (!c || !m_window.handle() || !m_window.isVisible())
        return;
    const auto panel = xcb_window_t(m_window.winId());
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, m_root), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(c, children[i]));

    // The app's own dialogs belong above the panel wherever they are.
    const std::vector<xcb_window_t> dialogs = ownDialogs(c, m_root, m_window);

    // A window manager's own windows (Openbox draws its menus in windows
    // that are not override-redirect) are no windows of another program the
    // panel must stand above: only those that hold a listed client count.
    const std::vector<xcb_window_t> managed = managedTopLevels(c, m_root, m_stackingAtom);
    int panelAt = -1;
    int managedAt = -1;
    std::vector<int> dialogsAt;
    for (int i = 0; i < count; ++i) {
        const auto attributes
            = owned(xcb_get_window_attributes_reply(c, cookies[std::size_t(i)], nullptr));
        if (children[i] == panel) {
            panelAt = i;
            continue;
        }
        if (!attributes || attributes->override_redirect
            || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (std::ranges::find(dialogs, children[i]) != dialogs.end()) {
            dialogsAt.push_back(i);
            continue;
        }
        if (!managed.empty() && std::ranges::find(managed, children[i]) == managed.end())
            continue;
        managedAt = i;
    }
    // A window manager may stack a dialog of the app's own between the other
    // windows and the panel (xfwm4 does with a dialog that belongs to the
    // panel, an unmanaged window, while the main window is open): the panel
    // goes back under it, right above the other windows. Such a dialog does
    // not move for the app, only the panel can.
    const bool dialogUnder
        = std::ranges::any_of(dialogsAt, [&](int at) { return at > managedAt && at < panelAt; });
    if (panelAt < 0 || (!force && panelAt > managedAt && !dialogUnder))
        return;
    if (managedAt >= 0) {
        const std::uint32_t values[] = { children[managedAt], XCB_STACK_MODE_ABOVE };
        xcb_configure_window(c, panel, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    } else {
        const std::uint32_t bottom = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c, panel, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
    }
    xcb_flush(c);
    // The app's own open menus and tooltips stay over it.
    std::vector<quint32> popups;
    for (const QWindow *own : QGuiApplication::allWindows()) {
        if (own->handle() && own->isVisible() && isOwnPopup(*own))
            popups.push_back(quint32(own->winId()));
    }
    if (!popups.empty())
        stackOwnPopups(popups);
}
