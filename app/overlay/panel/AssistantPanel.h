#pragma once

#include "overlay/panel/OverlayWindowPort.h"

#include "WindowCaptureExclusion.h"
#include "overlay/panel/X11FocusHold.h"
#include "overlay/panel/X11KeepAbove.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class OverlayView;

// The floating assistant panel: a frameless, translucent window above other
// programs' windows, full-screen ones included, below menus, pop-ups, screen
// lockers and the app's own dialogs, and on every desktop, shown without
// taking the focus, hosting one OverlayView for its whole life.
class AssistantPanel final : public QWidget,
                             public OverlayWindowPort,
                             public CaptureExcludableWindow {
    Q_OBJECT

public:
    static constexpr QSize minimumFrame { 480, 112 };
    static constexpr QSize maximumFrame { 760, 800 };

    explicit AssistantPanel(AppModel &model);
    ~AssistantPanel() override;

    OverlayView &view() const { return *m_view; }
    // What this system's own captures must honour. Other programs on an X
    // display can still capture the panel.
    WindowSharingType sharingType() const { return m_sharingType; }
    // Gives up the keyboard focus: back to the window that had it before the
    // panel took it, else to wherever the pointer is.
    void resignKey();

    QRect frame() const override;
    void setFrame(const QRect &frame) override;
    QList<OverlayScreen> screens() const override;
    std::optional<OverlayScreen> mainScreen() const override;
    std::optional<OverlayScreen> currentScreen() const override;
    bool isVisible() const override;
    void orderFront() override;
    void orderOut() override;
    void activate() override;
    void focusComposer() override;
    void setCaptureExclusion(bool excluded) override;

    void setSharingType(WindowSharingType type) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Restacks the panel at the floating level; off X11, on top.
    void keepFloatingLevel();
    void watchScreen(QScreen *screen);
    void screensChanged();
    // Takes the keyboard back, where it was in the panel, once the last of
    // the dialogs opened over the panel while it had the keyboard closes.
    void returnKeyAfterDialogs();

    OverlayView *m_view;
    WindowSharingType m_sharingType = WindowSharingType::readOnly;
    // The frame the controller asked for last: resizes to another size are
    // the user's.
    QRect m_requested;
    // Ends a live resize once the user's resizes pause.
    QTimer m_liveResize;
    std::optional<WId> m_previousActive;
    std::unique_ptr<X11KeepAbove> m_keepAbove;
    std::unique_ptr<X11FocusHold> m_focusHold;
    // Whether a dialog over the panel opened while the panel had the keyboard.
    bool m_keyBeforeDialogs = false;
};
