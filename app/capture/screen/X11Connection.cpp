/*
 * Connects to the X server over xcb and turns a failed attempt into a PlatformError. open()
 * constructs the object before it checks the screen and the EWMH atoms, so when either is missing
 * the destructor closes the connection.
 */
#include "X11Connection.h"

std::expected<std::unique_ptr<X11Connection>, PlatformError> X11Connection::open()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect never returns null; a failed attempt is an object that carries an error code and
    // still has to be disconnected.
    if (const int code = xcb_connection_has_error(connection); code != 0) {
        xcb_disconnect(connection);
        return std::unexpected(connectionError(code));
    }
    std::unique_ptr<X11Connection> result(new X11Connection(connection, screenNumber));
    if (!result->m_screen || !result->m_ewmhReady)
        return std::unexpected(connectionError(XCB_CONN_ERROR));
    return result;
}

bool X11Connection::reachable()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

X11Connection::X11Connection(xcb_connection_t *connection, int screenNumber)
    : m_connection(connection), m_screenNumber(screenNumber)
{
    m_screen = Xcb::screen(connection, screenNumber);
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection, &m_ewmh);
    m_ewmhReady = cookies && xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr);
}

X11Connection::~X11Connection()
{
    // The EWMH data is released before the connection it was set up on.
    if (m_ewmhReady)
        xcb_ewmh_connection_wipe(&m_ewmh);
    xcb_disconnect(m_connection);
}

PlatformError X11Connection::connectionError(int code)
{
    return { QStringLiteral("org.x.xcb"), code,
             QStringLiteral("The X server could not be reached (xcb error %1).").arg(code) };
}
