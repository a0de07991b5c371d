#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

// The few things every X11 file of the app asks of xcb, said once: Qt's own
// connection, the screen the app runs on, interned atoms and replies that
// free themselves.
namespace Xcb {

// xcb hands its replies over with malloc.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

template<typename T> Reply<T> owned(T *reply)
{
    return Reply<T>(reply);
}

// Qt's connection to the X server; null off X11 or before the application
// exists. Events for it arrive through Qt's native event filters.
xcb_connection_t *qtConnection();

// The number of the screen that DISPLAY names (":0.1" is screen 1): the one
// Qt and xcb_connect(nullptr, …) open, and so the one the app's windows are on.
int displayScreenNumber();

// The screen of that number on `connection`; null when the server has none.
xcb_screen_t *screen(xcb_connection_t *connection, int number);

// The root window of the app's screen; XCB_WINDOW_NONE when there is none.
xcb_window_t root(xcb_connection_t *connection);

// XCB_ATOM_NONE when the server did not answer.
xcb_atom_t atom(xcb_connection_t *connection, std::string_view name);

} // namespace Xcb
