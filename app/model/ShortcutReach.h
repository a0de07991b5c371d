#pragma once

// Which windows the global shortcuts can act in, by the display they were
// grabbed on.
enum class ShortcutReach {
    // An X11 session: a grab on the root window takes the chord from every window.
    everywhere,
    // The X11 display of a Wayland session (XWayland): the chord reaches the
    // grab only while an X11 window, one of the app's own included, has the
    // keyboard; Wayland windows keep their keys to themselves.
    x11Windows,
    // No X11 display to grab on: no shortcut acts anywhere.
    nowhere,
};
