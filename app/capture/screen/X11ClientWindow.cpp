/*
 * Reads the window manager's client list and the properties of its windows over XCB.
 * readClientWindows() first sends the requests for every window through ask(), and then collect()
 * redeems the cookies, so the waiting time does not grow by a round trip per request. A window
 * whose basic replies are missing is skipped, while a broken connection fails the whole read.
 */
#include "X11ClientWindow.h"

#include "X11Connection.h"

#include <QByteArrayList>

namespace {

// The cookies of one window's requests, sent but not yet answered; collect() redeems each of them
// once.
struct Pending {
    xcb_window_t id;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t type;
};

xcb_get_property_cookie_t askProperty(X11Connection &x, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type)
{
    // The length counts 32-bit units, so up to 16384 bytes are returned. The 0 after the
    // connection leaves the property in place instead of deleting it.
    return xcb_get_property(x.connection(), 0, window, property, type, 0, 4096);
}

Xcb::Reply<xcb_get_property_reply_t> propertyReply(X11Connection &x,
                                                   xcb_get_property_cookie_t cookie)
{
    // With no place given for an error, a failed request just yields a null reply, which callers
    // test for.
    return Xcb::Reply<xcb_get_property_reply_t>(
        xcb_get_property_reply(x.connection(), cookie, nullptr));
}

QByteArray bytesOf(xcb_get_property_reply_t *reply)
{
    // Format 8 means the value is a string of bytes; an absent property has format 0 and ends up
    // here as empty.
    if (!reply || reply->format != 8)
        return {};
    // The bytes are copied, so the result outlives the reply.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply));
}

// Sends eight requests and waits for none: 50 windows make 400 requests before the first reply is
// read. The order of the values must follow the fields of Pending.
Pending ask(X11Connection &x, xcb_window_t id)
{
    xcb_ewmh_connection_t *ewmh = x.ewmh();
    return {
        id,
        xcb_get_window_attributes(x.connection(), id),
        xcb_get_geometry(x.connection(), id),
        xcb_translate_coordinates(x.connection(), id, x.root(), 0, 0),
        askProperty(x, id, ewmh->_NET_WM_NAME, ewmh->UTF8_STRING),
        askProperty(x, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY),
        askProperty(x, id, ewmh->_NET_WM_PID, XCB_ATOM_CARDINAL),
        askProperty(x, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
        askProperty(x, id, ewmh->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM),
    };
}

// Reads every reply, so none is left queued, and builds the window when its
// attributes and geometry came back.
std::optional<X11ClientWindow> collect(X11Connection &x, const Pending &pending)
{
    Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.connection(), pending.attributes, nullptr));
    Xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.connection(), pending.geometry, nullptr));
    Xcb::Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(x.connection(), pending.origin, nullptr));
    const auto netName = propertyReply(x, pending.netName);
    const auto name = propertyReply(x, pending.name);
    const auto pid = propertyReply(x, pending.pid);
    const auto wmClass = propertyReply(x, pending.wmClass);
    const auto type = propertyReply(x, pending.type);
    // A window can close between the listing and these requests, so a missing reply is normal and
    // drops that window alone.
    if (!attributes || !geometry || !origin)
        return std::nullopt;

    X11ClientWindow window;
    window.id = pending.id;
    window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // The position comes from the translated origin, because the geometry reply is relative to the
    // parent, often a window manager's frame. The size comes from the geometry reply.
    window.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);

    const QByteArray utf8Title = bytesOf(netName.get());
    // WM_NAME in STRING type is Latin-1; other encodings are read as UTF-8,
    // which most clients use in practice.
    window.title = !utf8Title.isEmpty()         ? QString::fromUtf8(utf8Title)
        : name && name->type == XCB_ATOM_STRING ? QString::fromLatin1(bytesOf(name.get()))
                                                : QString::fromUtf8(bytesOf(name.get()));

    // The format and length are checked before the value is read as a 32-bit number. A value of 0
    // leaves processID unset, as if the property were absent.
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4) {
        const quint32 value = *static_cast<const quint32 *>(xcb_get_property_value(pid.get()));
        if (value > 0)
            window.processID = qint64(value);
    }

    // WM_CLASS holds two strings, each ended by a zero byte: "xterm\0XTerm\0" splits into "xterm",
    // "XTerm" and an empty third part, which is ignored.
    const QList<QByteArray> classParts = bytesOf(wmClass.get()).split('\0');
    if (!classParts.isEmpty())
        window.instanceName = QString::fromLatin1(classParts.at(0));
    if (classParts.size() > 1)
        window.className = QString::fromLatin1(classParts.at(1));

    if (type && type->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(type.get()));
        // The length is in bytes and an atom takes four, so 8 bytes are two atoms. A window may
        // list several types, and one desktop entry among them is enough.
        const int count = xcb_get_property_value_length(type.get()) / 4;
        for (int index = 0; index < count; ++index)
            window.desktop
                = window.desktop || atoms[index] == x.ewmh()->_NET_WM_WINDOW_TYPE_DESKTOP;
    }
    return window;
}

} // namespace

std::expected<std::vector<X11ClientWindow>, PlatformError> readClientWindows()
{
    auto opened = X11Connection::open();
    if (!opened)
        return std::unexpected(opened.error());
    // The reference points to what opened holds, so opened must stay in scope until the last reply
    // is read.
    X11Connection &x = **opened;

    std::vector<xcb_window_t> ids;
    xcb_ewmh_get_windows_reply_t list {};
    // If the list cannot be had, ids stays empty and, on a working connection, the result is an
    // empty list and not an error.
    if (xcb_ewmh_get_client_list_reply(
            x.ewmh(), xcb_ewmh_get_client_list(x.ewmh(), x.screenNumber()), &list, nullptr)) {
        ids.assign(list.windows, list.windows + list.windows_len);
        // Frees the memory behind list.windows, so the ids have to be copied out before this.
        xcb_ewmh_get_windows_reply_wipe(&list);
    }

    std::vector<Pending> pending;
    pending.reserve(ids.size());
    for (const xcb_window_t id : ids)
        pending.push_back(ask(x, id));

    std::vector<X11ClientWindow> windows;
    for (const Pending &each : pending) {
        if (auto window = collect(x, each))
            windows.push_back(std::move(*window));
    }
    // A lost connection also produces null replies, which collect() treats as closed windows;
    // without this test it would pass for a short or empty list.
    if (!x.healthy())
        return std::unexpected(
            X11Connection::connectionError(xcb_connection_has_error(x.connection())));
    return windows;
}
