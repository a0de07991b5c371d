/*
 * Works out which parts of the given windows show on screen. It files each viewable window's area
 * under the child of the root that holds it, then walks the root's children from bottom to top,
 * adding wanted areas and subtracting the areas of other viewable children. Stacking is compared
 * between children of the root, which is why a window inside a frame is first traced up to that
 * frame.
 */
#include "X11VisibleRegion.h"

#include "X11Connection.h"

#include <QHash>
#include <QRect>

#include <optional>

namespace {

struct Placed {
    QRect area;
    bool viewable = false;
};

std::optional<Placed> placementOf(X11Connection &x, xcb_window_t window)
{
    // All three requests go out before the first reply is awaited, which costs one round trip
    // instead of three.
    const auto attributesCookie = xcb_get_window_attributes(x.connection(), window);
    const auto geometryCookie = xcb_get_geometry(x.connection(), window);
    const auto originCookie = xcb_translate_coordinates(x.connection(), window, x.root(), 0, 0);
    Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.connection(), attributesCookie, nullptr));
    Xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.connection(), geometryCookie, nullptr));
    Xcb::Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(x.connection(), originCookie, nullptr));
    if (!attributes || !geometry || !origin)
        return std::nullopt;
    const int border = geometry->border_width;
    // An input-only window is never drawn, so it covers nothing.
    const bool drawn = attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
    // The translated point lies inside the border, so the rectangle grows outwards: origin 100,
    // width 300 and border 2 give x 98 and width 304.
    return Placed { QRect(origin->dst_x - border, origin->dst_y - border,
                          geometry->width + 2 * border, geometry->height + 2 * border),
                    drawn && attributes->map_state == XCB_MAP_STATE_VIEWABLE };
}

// The child of the root that holds the window: the window itself without a
// window manager, its frame with one.
std::optional<xcb_window_t> topLevelOf(X11Connection &x, xcb_window_t window)
{
    // At most 64 levels are climbed, one round trip each; a window nested deeper counts as not
    // found.
    for (int depth = 0; depth < 64; ++depth) {
        Xcb::Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x.connection(), xcb_query_tree(x.connection(), window), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == x.root() || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return std::nullopt;
}

} // namespace

std::expected<VisibleWindows, PlatformError> visibleWindows(const std::vector<quint32> &windows)
{
    auto opened = X11Connection::open();
    if (!opened)
        return std::unexpected(opened.error());
    X11Connection &x = **opened;

    // The wanted windows' own areas, without frame or border, by the
    // top-level that holds them.
    QHash<xcb_window_t, QRegion> wanted;
    QRect bounds;
    for (const quint32 window : windows) {
        const auto placed = placementOf(x, window);
        const auto top = topLevelOf(x, window);
        if (placed && top && placed->viewable) {
            wanted[*top] += placed->area;
            bounds |= placed->area;
        }
    }

    Xcb::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.connection(), xcb_query_tree(x.connection(), x.root()), nullptr));
    if (!tree)
        return std::unexpected(
            X11Connection::connectionError(xcb_connection_has_error(x.connection())));
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    // Children of the root come bottom first: each later one covers what is
    // below it.
    QRegion visible;
    for (int index = 0; index < count; ++index) {
        const xcb_window_t child = children[index];
        if (const auto found = wanted.constFind(child); found != wanted.constEnd()) {
            // Added whole, which also restores what a lower child took away where this window lies
            // on top.
            visible += *found;
            continue;
        }
        // Nothing wanted lies below yet, so this child has nothing to cover and its three requests
        // are saved.
        if (visible.isEmpty())
            continue;
        if (const auto placed = placementOf(x, child); placed && placed->viewable)
            visible -= placed->area;
    }
    // placementOf gives nothing for a vanished window and for a lost connection alike; without
    // this check a lost connection would pass for a result with windows missing.
    if (!x.healthy())
        return std::unexpected(
            X11Connection::connectionError(xcb_connection_has_error(x.connection())));
    return VisibleWindows { visible, bounds };
}
