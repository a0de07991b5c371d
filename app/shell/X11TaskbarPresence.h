#pragma once

#include "model/TaskbarPresencePort.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// Whether the main window shows in the taskbar, through the window
// manager's _NET_WM_STATE_SKIP_TASKBAR. A hidden window keeps the wish in
// its property; a shown one asks the window manager to change it.
class X11TaskbarPresence final : public QObject, public TaskbarPresencePort {
    Q_OBJECT

public:
    explicit X11TaskbarPresence(QObject *parent = nullptr);

    // The window the presence applies to; the wish is kept until then.
    void attach(QWidget *window);
    void setShownInTaskbar(bool shown) override;
    bool shownInTaskbar() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(bool mapped);

    QPointer<QWidget> m_window;
    bool m_shown = true;
};
