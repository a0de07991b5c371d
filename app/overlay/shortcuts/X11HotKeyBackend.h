#pragma once

#include "overlay/shortcuts/HotKeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

#include <map>
#include <set>
#include <vector>

// Hot keys as passive key grabs on the X root window, on the application's
// own X connection, so that their presses arrive through its event filter.
class X11HotKeyBackend : public HotKeyBackend, public QAbstractNativeEventFilter {
public:
    X11HotKeyBackend();
    ~X11HotKeyBackend() override;
    X11HotKeyBackend(const X11HotKeyBackend &) = delete;
    X11HotKeyBackend &operator=(const X11HotKeyBackend &) = delete;

    // Lets the grabs go once the registration under way is over, keeping
    // those it grabs again held throughout.
    void releaseAll() override;
    // The X error code when a grab is refused: `taken` (BadAccess) when
    // another client holds the combination, `notOnKeyboard` (BadValue) for a
    // key outside the server's range; `noDisplay` without an X connection.
    [[nodiscard]] int grab(quint32 code, bool shift, int id) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        xcb_keycode_t key;
        quint16 modifiers;
        int id;
    };

    void ungrab(xcb_keycode_t key, quint16 modifiers);
    void releaseStale();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    std::vector<Grab> m_grabs;
    // Grabs of the registration before, until the current one grabs them
    // again or ends.
    std::vector<Grab> m_stale;
    QObject m_context;
    // Keys pressed and not yet released: a repeat of a held key is no press.
    std::set<xcb_keycode_t> m_held;
    std::map<xcb_keycode_t, xcb_timestamp_t> m_releasedAt;
};
