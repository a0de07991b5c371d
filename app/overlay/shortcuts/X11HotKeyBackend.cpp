#include "overlay/shortcuts/X11HotKeyBackend.h"

#include "overlay/shortcuts/X11KeyPosition.h"

#include "x11/Xcb.h"

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr quint16 chord = ctrlAlt | XCB_MOD_MASK_SHIFT;
// A grab matches its modifiers exactly, so each is also made with CapsLock
// and NumLock (Mod2 on every common keymap) on.
constexpr std::array<quint16, 4> lockVariants {
    0,
    XCB_MOD_MASK_LOCK,
    XCB_MOD_MASK_2,
    XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2,
};

} // namespace

X11HotKeyBackend::X11HotKeyBackend()
{
    m_connection = Xcb::qtConnection();
    if (m_connection)
        m_root = Xcb::root(m_connection);
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(this);
}

X11HotKeyBackend::~X11HotKeyBackend()
{
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
    m_stale.insert(m_stale.end(), m_grabs.begin(), m_grabs.end());
    m_grabs.clear();
    releaseStale();
}

// A re-registration follows every new keymap, and the X server announces one
// also when key presses begin to come from another keyboard: at the first
// chord typed on it. Ungrabbed for a moment, that chord's key went to the
// focused window instead. So the chords grabbed again stay held, and only
// those left out are let go, after the registration.
void X11HotKeyBackend::releaseAll()
{
    m_stale.insert(m_stale.end(), m_grabs.begin(), m_grabs.end());
    // Held keys stay held: a layout change can re-register while one is down.
    m_grabs.clear();
    QMetaObject::invokeMethod(
        &m_context, [this] { releaseStale(); }, Qt::QueuedConnection);
}

void X11HotKeyBackend::releaseStale()
{
    for (const Grab &stale : std::exchange(m_stale, {})) {
        const bool kept = std::any_of(m_grabs.begin(), m_grabs.end(), [&](const Grab &grab) {
            return grab.key == stale.key && grab.modifiers == stale.modifiers;
        });
        if (!kept)
            ungrab(stale.key, stale.modifiers);
    }
    if (m_connection)
        xcb_flush(m_connection);
}

int X11HotKeyBackend::grab(quint32 code, bool shift, int id)
{
    if (!m_connection || m_root == XCB_NONE)
        return noDisplay;
    const auto key = x11KeyCode(code);
    if (!key)
        return notOnKeyboard;
    const quint16 modifiers = shift ? chord : ctrlAlt;
    const auto held = std::find_if(m_stale.begin(), m_stale.end(), [&](const Grab &stale) {
        return stale.key == *key && stale.modifiers == modifiers;
    });
    if (held != m_stale.end()) {
        m_stale.erase(held);
        m_grabs.push_back({ *key, modifiers, id });
        return granted;
    }
    std::array<xcb_void_cookie_t, lockVariants.size()> cookies {};
    // Without owner events a grabbed chord is reported on the root whichever
    // window has the focus, the app's own ones included, and so is the
    // release that ends the grab.
    for (std::size_t i = 0; i < lockVariants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(m_connection, 0, m_root, modifiers | lockVariants[i],
                                          *key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    int status = granted;
    for (const xcb_void_cookie_t cookie : cookies) {
        const auto error = Xcb::owned(xcb_request_check(m_connection, cookie));
        if (error && status == granted)
            status = error->error_code;
    }
    if (status != granted) {
        // Half a grab would take the key from its holder in some lock states.
        ungrab(*key, modifiers);
        xcb_flush(m_connection);
        return status;
    }
    m_grabs.push_back({ *key, modifiers, id });
    return granted;
}

void X11HotKeyBackend::ungrab(xcb_keycode_t key, quint16 modifiers)
{
    // Ungrabbing a combination another client holds leaves that grab alone.
    for (const quint16 variant : lockVariants)
        xcb_ungrab_key(m_connection, key, m_root, modifiers | variant);
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_connection)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Any window may report a chord: while the app holds the keyboard in a
    // grab of its own (an open menu), the passive grab does not take over.
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    const quint16 modifiers = key->state & chord;
    const auto match = std::find_if(m_grabs.begin(), m_grabs.end(), [&](const Grab &grab) {
        return grab.key == key->detail && grab.modifiers == modifiers;
    });
    if (type == XCB_KEY_RELEASE) {
        // The release may come with the modifiers already let go.
        const bool ours = m_held.erase(key->detail) > 0;
        if (ours)
            m_releasedAt[key->detail] = key->time;
        return ours || match != m_grabs.end();
    }
    if (match == m_grabs.end())
        return false;
    // The server's key repeat sends either presses alone, or each press right
    // after a release with the very same time.
    const auto released = m_releasedAt.find(key->detail);
    const bool repeat = m_held.contains(key->detail)
        || (released != m_releasedAt.end() && released->second == key->time);
    m_held.insert(key->detail);
    if (!repeat && pressed)
        pressed(match->id);
    return true;
}
