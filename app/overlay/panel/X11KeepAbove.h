#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <vector>

// Keeps one window of the application, which the window manager does not
// manage, at the floating level: right above the topmost window of another
// program that the window manager manages, full-screen ones included, and so
// below every unmanaged window above that one (other programs' menus,
// drop-downs, tooltips, notifications, screen lockers) and below the
// application's own dialogs, menus and tooltips.
//
// It learns of restacks from the window manager's _NET_CLIENT_LIST_STACKING
// and _NET_ACTIVE_WINDOW on the root window, which change when a managed
// window comes up and never when one merely moves, and restacks relative to
// a sibling only when a managed window of another program is above the
// window, or when one of the application's own dialogs, which the window
// manager stacks as it likes, stands under it. It never raises over an
// unmanaged window, so a program that keeps itself on top wins at once, and
// it restacks at most every `minimumRestackIntervalMs` whatever other
// programs do. Does nothing off X11.
class X11KeepAbove : public QAbstractNativeEventFilter {
public:
    static constexpr int minimumRestackIntervalMs = 100;

    explicit X11KeepAbove(QWindow &window);
    ~X11KeepAbove() override;
    X11KeepAbove(const X11KeepAbove &) = delete;
    X11KeepAbove &operator=(const X11KeepAbove &) = delete;

    // Puts the window at the floating level now, wherever it is stacked;
    // false off X11.
    bool restack();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Restacks when a managed window of another program is above the window,
    // or always with `force`.
    void check(bool force);
    void schedule();
    // Puts a menu or tooltip of the app's own that was just mapped over the
    // window.
    void raiseOwnPopup(quint32 window);
    // Stacks the app's own menus and tooltips right above the window, or
    // above the app's own dialog that stands over it.
    void stackOwnPopups(const std::vector<quint32> &popups);

    QWindow &m_window;
    quint32 m_root = 0;
    quint32 m_stackingAtom = 0;
    quint32 m_activeAtom = 0;
    bool m_watching = false;
    QTimer m_pending;
    QElapsedTimer m_sinceCheck;
};
