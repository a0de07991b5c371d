#pragma once

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QWindow>

// Gives the keyboard back to one window, which the window manager does not
// manage, for a moment after it is given the keyboard: a window manager moves
// the keyboard on to a window of its own choice when the window that had it
// goes (a dialog that closes), as it does not know that the unmanaged window
// had it before. Only a move of the keyboard to another window is undone, not
// the keyboard grabs of global shortcuts. Does nothing off X11.
class X11FocusHold : public QAbstractNativeEventFilter {
public:
    explicit X11FocusHold(QWindow &window);
    ~X11FocusHold() override;
    X11FocusHold(const X11FocusHold &) = delete;
    X11FocusHold &operator=(const X11FocusHold &) = delete;

    // Gives the window the keyboard now and again each time it loses it in
    // the next `milliseconds`.
    void hold(int milliseconds);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWindow &m_window;
    QDeadlineTimer m_until;
    bool m_watching = false;
};
