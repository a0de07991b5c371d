#pragma once

#include "capture/CaptureFailure.h"

#include "x11/Xcb.h"

#include <xcb/xcb_ewmh.h>

#include <expected>
#include <memory>

// One connection to the X server of $DISPLAY with the EWMH atoms interned.
// Each fetch opens its own, so a fetch may run on any thread.
class X11Connection {
public:
    [[nodiscard]] static std::expected<std::unique_ptr<X11Connection>, PlatformError> open();
    // Whether the X server of $DISPLAY accepts a connection; asks nothing more.
    static bool reachable();
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    xcb_connection_t *connection() const { return m_connection; }
    xcb_ewmh_connection_t *ewmh() { return &m_ewmh; }
    xcb_window_t root() const { return m_screen->root; }
    int screenNumber() const { return m_screenNumber; }

    // True while the server still answers on this connection.
    bool healthy() const { return xcb_connection_has_error(m_connection) == 0; }

    [[nodiscard]] static PlatformError connectionError(int code);

private:
    X11Connection(xcb_connection_t *connection, int screenNumber);

    xcb_connection_t *m_connection;
    int m_screenNumber;
    xcb_screen_t *m_screen = nullptr;
    xcb_ewmh_connection_t m_ewmh {};
    bool m_ewmhReady = false;
};
