#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// One connected screen as the panel sees it: its name and its work area (the
// screen without the desktop's panels), in Qt's global coordinates.
struct OverlayScreen {
    QString name;
    QRect available;

    bool operator==(const OverlayScreen &) const = default;
};

// What the window system tells the controller about its panel.
struct OverlayWindowEvents {
    // The panel's position changed, whoever moved it.
    std::function<void()> moved;
    // The user finished resizing the panel at its edges.
    std::function<void()> liveResizeEnded;
    // A screen came, went or changed its work area.
    std::function<void()> screensChanged;
};

// The floating panel's window, as the controller drives it. Frames are in
// Qt's global coordinates (y grows downwards).
class OverlayWindowPort {
public:
    virtual ~OverlayWindowPort() = default;

    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect &frame) = 0;
    // Every connected screen, in the system's screen order.
    virtual QList<OverlayScreen> screens() const = 0;
    // The screen of the active window, else the primary screen.
    virtual std::optional<OverlayScreen> mainScreen() const = 0;
    // The screen the panel is on now, if any.
    virtual std::optional<OverlayScreen> currentScreen() const = 0;

    virtual bool isVisible() const = 0;
    // Shows the panel above others without taking focus from anyone.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Raises and activates the panel, even over another application.
    virtual void activate() = 0;
    // Gives the keyboard focus to the composer.
    virtual void focusComposer() = 0;
    virtual void setCaptureExclusion(bool excluded) = 0;

    // Set by the controller that drives this window.
    OverlayWindowEvents events;
};
