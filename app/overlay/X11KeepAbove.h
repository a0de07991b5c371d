#pragma once

#include <QAbstractNativeEventFilter>
#include <QWindow>

// Keeps one window of the application, which the window manager does not
// manage, stacked above every other window: whenever another program's
// window is mapped or restacked while it is shown, it is raised again. Does
// nothing off X11.
class X11KeepAbove : public QAbstractNativeEventFilter {
public:
    explicit X11KeepAbove(QWindow &window);
    ~X11KeepAbove() override;
    X11KeepAbove(const X11KeepAbove &) = delete;
    X11KeepAbove &operator=(const X11KeepAbove &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool ours(quint32 window) const;
    void raise();

    QWindow &m_window;
    bool m_watching = false;
};
