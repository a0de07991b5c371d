/*
 * Creates plain X windows over a connection of its own and lists them on the root window, so that
 * code reading the desktop finds them as if a window manager had entered them. Opening a window
 * sets its properties, maps it if asked and then adds it to the list. Each change ends with a
 * round trip to the server, so a caller on another connection sees it as soon as the method
 * returns. Without a server, m_screen stays null and no window is opened.
 */
#include "TestDesktop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands out replies allocated with malloc, so they must go back through free rather than
// delete.
struct Free {
    void operator()(void *pointer) const { std::free(pointer); }
};

} // namespace

// A null display name makes xcb read DISPLAY. xcb_connect returns an object even when it fails,
// hence the error check here. The screen belongs to the connection and is not freed separately.
TestDesktop::TestDesktop() : m_connection(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(m_connection) == 0)
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

TestDesktop::~TestDesktop()
{
    if (m_screen) {
        setClientList({}, m_listed);
        for (const quint32 window : m_created)
            xcb_destroy_window(m_connection, window);
        sync();
    }
    xcb_disconnect(m_connection);
}

// The 0 asks the server to create the name if it does not exist yet. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t TestDesktop::atom(const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The server handles one connection's requests in order, so once this reply arrives, all requests
// sent before it have been carried out. The reply's content does not matter.
void TestDesktop::sync()
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

quint32 TestDesktop::open(const Window &spec)
{
    if (!m_screen)
        return 0;
    const xcb_window_t window = xcb_generate_id(m_connection);
    // The server paints the background itself, so the window shows its
    // colour without a client drawing it.
    const uint32_t values[] = { spec.colour };
    xcb_create_window(
        m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, int16_t(spec.position.x()),
        int16_t(spec.position.y()), uint16_t(spec.size.width()), uint16_t(spec.size.height()), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL, values);
    m_created.push_back(window);

    if (spec.legacyTitle) {
        const QByteArray latin1 = spec.title.toLatin1();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, uint32_t(latin1.size()), latin1.constData());
    }
    const QByteArray title = spec.title.toUtf8();
    if (!title.isEmpty() && !spec.legacyTitle) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, uint32_t(title.size()), title.constData());
    }
    if (spec.processID) {
        const uint32_t pid = *spec.processID;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    if (!spec.className.isEmpty()) {
        // WM_CLASS holds two strings, each ended by a zero byte, with the instance first: "paint"
        // and "Paint" take 12 bytes.
        const QByteArray wmClass = spec.instanceName + '\0' + spec.className + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, uint32_t(wmClass.size()), wmClass.constData());
    }
    if (spec.desktopType) {
        const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window,
                            atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    }
    if (spec.mapped)
        xcb_map_window(m_connection, window);
    sync();
    list(window);
    return window;
}

void TestDesktop::close(quint32 window)
{
    // Takes the window off the list before destroying it, so a reader does not meet a listed
    // window that is gone; vanish() leaves exactly that state.
    setClientList({}, { window });
    xcb_destroy_window(m_connection, window);
    std::erase(m_created, window);
    sync();
}

void TestDesktop::vanish(quint32 window)
{
    xcb_destroy_window(m_connection, window);
    std::erase(m_created, window);
    sync();
}

void TestDesktop::list(quint32 window)
{
    setClientList({ window }, {});
}

void TestDesktop::raise(quint32 window)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    sync();
}

// Other programs may keep the same list; the server grab makes the read and
// the write one step.
void TestDesktop::setClientList(const std::vector<quint32> &add, const std::vector<quint32> &remove)
{
    if (!m_screen)
        return;
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    xcb_grab_server(m_connection);
    std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_screen->root, clientList, XCB_ATOM_WINDOW, 0, 65536),
        nullptr));
    std::vector<quint32> windows;
    // A root without the property answers with format 0, and the list then starts empty.
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        // The length is in bytes and each id takes 4, so 12 bytes are 3 windows.
        windows.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const quint32 window : remove) {
        std::erase(windows, window);
        std::erase(m_listed, window);
    }
    for (const quint32 window : add) {
        windows.push_back(window);
        m_listed.push_back(window);
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, clientList,
                        XCB_ATOM_WINDOW, 32, uint32_t(windows.size()), windows.data());
    xcb_ungrab_server(m_connection);
    // xcb buffers its requests; without this the ungrab could stay unsent and hold up the other
    // clients.
    sync();
}
