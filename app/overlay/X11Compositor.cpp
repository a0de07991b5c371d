/*
 * Finds out whether a compositing manager is running by asking who owns the selection that such
 * managers hold by convention. No value means that it could not be determined: there is no X11
 * connection, or a request failed.
 */
#include "X11Compositor.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// xcb allocates replies with malloc, so they are released with free.
template<typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

std::optional<bool> X11Compositor::running()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    // The panel lives on the display's first screen, as every window Qt makes
    // on a one-screen display does.
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr),
        &std::free);
    if (!atom)
        return std::nullopt;
    const Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
        &std::free);
    if (!owner)
        return std::nullopt;
    // A reply that names no owner is a definite no.
    return owner->owner != XCB_NONE;
}
