// Another program's unmanaged (override-redirect) window, as the desktop
// tests need one, in plain XCB:
//
//   tesrano_x11_window popup X Y WIDTH HEIGHT
//       a pop-up (a menu, a drop-down) mapped at that place until the
//       program is ended;
//   tesrano_x11_window locker SECONDS
//       a screen locker: full screen, raising itself whenever another window
//       covers part of it, as X11 lockers do, for that many seconds.
//
// Each prints its window's id once the window is mapped; the locker prints
// "raises N" at its end.

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tesrano_x11_window popup X Y WIDTH HEIGHT\n"
                 "       tesrano_x11_window locker SECONDS\n");
    return 2;
}

xcb_window_t createUnmanaged(xcb_connection_t *c, const xcb_screen_t &screen, int x, int y,
                             int width, int height, std::uint32_t colour, std::uint32_t events)
{
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = { colour, 1, events };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, std::int16_t(x),
                      std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    xcb_flush(c);
    return window;
}

// Waits until the server reports the window mapped.
void waitForMap(xcb_connection_t *c, xcb_window_t window)
{
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
            && reinterpret_cast<xcb_map_notify_event_t *>(event)->window == window;
        std::free(event);
        if (mapped)
            return;
    }
}

int popup(xcb_connection_t *c, const xcb_screen_t &screen, char **arguments)
{
    const xcb_window_t window = createUnmanaged(
        c, screen, std::atoi(arguments[0]), std::atoi(arguments[1]), std::atoi(arguments[2]),
        std::atoi(arguments[3]), 0xd04040, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    waitForMap(c, window);
    std::printf("%u\n", window);
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c))
        std::free(event);
    return 0;
}

int locker(xcb_connection_t *c, const xcb_screen_t &screen, int seconds)
{
    const xcb_window_t window = createUnmanaged(
        c, screen, 0, 0, screen.width_in_pixels, screen.height_in_pixels, 0x202020,
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE);
    waitForMap(c, window);
    std::printf("%u\n", window);
    std::fflush(stdout);
    int raises = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd server { xcb_get_file_descriptor(c), POLLIN, 0 };
    while (std::chrono::steady_clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        poll(&server, 1, int(left.count()) + 1);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_VISIBILITY_NOTIFY
                && reinterpret_cast<xcb_visibility_notify_event_t *>(event)->state
                    != XCB_VISIBILITY_UNOBSCURED) {
                const std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
                xcb_flush(c);
                ++raises;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
    std::printf("raises %d\n", raises);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    if (!((mode == "popup" && argc == 6) || (mode == "locker" && argc == 3)))
        return usage();
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_screen_t &screen = *xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int status
        = mode == "popup" ? popup(c, screen, argv + 2) : locker(c, screen, std::atoi(argv[2]));
    xcb_disconnect(c);
    return status;
}
