/*
 * Answers where windows stand in the X server's stack, asking over a connection that each call
 * opens and closes for itself. Both public functions climb from the given window to the child of
 * the root that holds it, then look for that child in the root's list of children. Nothing is kept
 * between calls, so an answer holds for the moment of asking.
 */
#include "X11Stacking.h"

#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using Tree = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>;

// XCB replies come from malloc, so the deleter is free. With no error pointer given, a failed
// request, as for a window that is gone, shows as a null reply.
Tree tree(xcb_connection_t *c, xcb_window_t window)
{
    return { xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free };
}

std::optional<xcb_window_t> topLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    // The root has no parent, so the climb ends in nullopt if it is started from the root itself.
    while (true) {
        const Tree up = tree(c, window);
        if (!up || up->parent == XCB_WINDOW_NONE)
            return std::nullopt;
        if (up->parent == root)
            return window;
        window = up->parent;
    }
}

} // namespace

std::optional<bool> x11_stacking::above(const QString &upper, const QString &lower)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // Taken before the error check, since xcb_connect returns an object to disconnect even when it
    // failed.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(c, &xcb_disconnect);
    if (xcb_connection_has_error(c))
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::optional<xcb_window_t> top = topLevelOf(c, root, upper.toUInt());
    const std::optional<xcb_window_t> bottom = topLevelOf(c, root, lower.toUInt());
    const Tree all = tree(c, root);
    if (!top || !bottom || !all)
        return std::nullopt;
    // The root's children come from the bottom up.
    const xcb_window_t *children = xcb_query_tree_children(all.get());
    const xcb_window_t *end = children + xcb_query_tree_children_length(all.get());
    // Two windows held by the same top-level window give false.
    return std::find(children, end, *top) > std::find(children, end, *bottom);
}

bool x11_stacking::shownAt(const QString &window, QPoint point)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(c, &xcb_disconnect);
    if (xcb_connection_has_error(c))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::optional<xcb_window_t> top = topLevelOf(c, root, window.toUInt());
    const Tree all = tree(c, root);
    if (!top || !all)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(all.get());
    // Goes from the top down, so the first drawn window over the point decides.
    for (int i = xcb_query_tree_children_length(all.get()) - 1; i >= 0; --i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr),
            &std::free);
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        // X gives a size without its border: a width of 100 with a border of 2 covers 104 pixels.
        const QRect area(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                         geometry->height + 2 * geometry->border_width);
        if (area.contains(point))
            return children[i] == *top;
    }
    return false;
}
