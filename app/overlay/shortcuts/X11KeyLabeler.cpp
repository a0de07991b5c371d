/*
 * Turns a logical key code into the text its key gives in the current layout, read from the X
 * server's keymap. The first keyText() after a change loads keymap and group, and later calls
 * reuse them. The event filter drops that cache when XKB announces a new map, keyboard or group,
 * and then calls `layoutChanged` so that labels can be asked for again.
 */
#include "overlay/shortcuts/X11KeyLabeler.h"

#include "overlay/shortcuts/X11KeyPosition.h"

#include "x11/Xcb.h"

#include <QAbstractEventDispatcher>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace {

// XKB event kinds (the second byte of an XKB event).
constexpr quint8 newKeyboardNotify = 0;
constexpr quint8 mapNotify = 1;
constexpr quint8 stateNotify = 2;
// Offset of the effective group in a state notification.
constexpr std::size_t stateGroupOffset = 13;

} // namespace

X11KeyLabeler::X11KeyLabeler()
    : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref),
      m_keymap(nullptr, &xkb_keymap_unref)
{
    xcb_connection_t *connection = Xcb::qtConnection();
    if (!connection || !m_context)
        return;
    quint8 firstEvent = 0;
    if (xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr)
        == 0)
        return;
    // Set only once XKB is up: while it is null, keyText() returns an empty text.
    m_connection = connection;
    m_device = xkb_x11_get_core_keyboard_device_id(m_connection);
    m_xkbEvent = firstEvent;
    // Qt asks for the keymap and group notifications on this connection itself.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(this);
}

X11KeyLabeler::~X11KeyLabeler()
{
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
}

QString X11KeyLabeler::keyText(quint32 code) const
{
    const auto key = x11KeyCode(code);
    if (!key || !m_connection)
        return {};
    load();
    if (!m_keymap)
        return {};
    const xkb_keysym_t *symbols = nullptr;
    // Level 0 is the key without Shift, so the A key gives "a", not "A".
    const int count = xkb_keymap_key_get_syms_by_level(m_keymap.get(), *key, m_layout, 0, &symbols);
    if (count < 1)
        return {};
    std::array<char, 16> text {};
    const int written = xkb_keysym_to_utf8(symbols[0], text.data(), text.size());
    // The count includes the closing zero byte: "a" gives 2, a key without text gives 0.
    return written > 1 ? QString::fromUtf8(text.data()) : QString();
}

void X11KeyLabeler::load() const
{
    if (m_loaded)
        return;
    // Marked before the attempt, so that a failed load is not repeated for each key but waits for
    // the next forget().
    m_loaded = true;
    m_keymap.reset(xkb_x11_keymap_new_from_device(m_context.get(), m_connection, m_device,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!m_keymap)
        return;
    const std::unique_ptr<xkb_state, void (*)(xkb_state *)> state(
        xkb_x11_state_new_from_device(m_keymap.get(), m_connection, m_device), &xkb_state_unref);
    m_layout = state ? xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    m_group = static_cast<int>(m_layout);
}

void X11KeyLabeler::forget()
{
    m_loaded = false;
    m_keymap.reset();
}

bool X11KeyLabeler::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *bytes = static_cast<const quint8 *>(message);
    // The top bit only marks events sent by another client, so it is masked off.
    if ((bytes[0] & 0x7f) != m_xkbEvent)
        return false;
    const quint8 kind = bytes[1];
    if (kind == stateNotify) {
        const int group = bytes[stateGroupOffset];
        // State notifications also come for modifiers. With group 0 cached, pressing Shift reports
        // 0 again and the keymap stays; a switch to the second layout reports 1 and goes on.
        if (group == m_group)
            return false;
        m_group = group;
    } else if (kind != newKeyboardNotify && kind != mapNotify) {
        return false;
    }
    // Before the callback, or a handler that asks for texts at once would get the old layout's.
    forget();
    if (layoutChanged)
        layoutChanged();
    // Qt follows the keymap from the same events.
    return false;
}
