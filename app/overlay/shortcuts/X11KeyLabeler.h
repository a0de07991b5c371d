#pragma once

#include "overlay/shortcuts/KeyLabeler.h"

#include <QAbstractNativeEventFilter>

#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xcb_connection_t;

// Key texts from the X server's current keymap and group through
// xkbcommon-x11, on the application's own X connection; XKB notifications of
// a new keymap or group reach `layoutChanged`.
class X11KeyLabeler : public KeyLabeler, public QAbstractNativeEventFilter {
public:
    X11KeyLabeler();
    ~X11KeyLabeler() override;
    X11KeyLabeler(const X11KeyLabeler &) = delete;
    X11KeyLabeler &operator=(const X11KeyLabeler &) = delete;

    QString keyText(quint32 code) const override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Reads the keymap and group once per change, not once per key.
    void load() const;
    void forget();

    xcb_connection_t *m_connection = nullptr;
    int m_device = -1;
    quint8 m_xkbEvent = 0;
    std::unique_ptr<xkb_context, void (*)(xkb_context *)> m_context;
    mutable std::unique_ptr<xkb_keymap, void (*)(xkb_keymap *)> m_keymap;
    mutable quint32 m_layout = 0;
    mutable bool m_loaded = false;
    mutable int m_group = -1;
};
