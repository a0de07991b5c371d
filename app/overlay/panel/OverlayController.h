#pragma once

#include "overlay/panel/OverlayWindowPort.h"

#include "model/OverlayPort.h"

#include "ScreenRect.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class QSettings;

// Places, sizes, moves and shows the floating assistant panel, remembers its
// frame per screen under "overlay.v2.frame.<screen name>" and keeps it inside
// the screens' work areas. The window itself sits behind OverlayWindowPort, so
// these rules run without a display.
//
// The application makes one through installAssistantOverlay()
// (AssistantOverlay.h), which builds the real panel and hands the controller
// to the model; the model owns it from then on. The controller refers back to
// the model weakly.
class OverlayController final : public OverlayPort {
public:
    // A preview run shows the panel but never writes its saved frames.
    OverlayController(std::unique_ptr<OverlayWindowPort> window, QSettings &settings,
                      AppModel *model, bool preview);
    ~OverlayController() override;

    // Applies the exclusion request, sizes the panel to its content, keeps it
    // on screen and brings it forward; with `focus` it also activates it and
    // gives the composer the keyboard focus. Reports "show". The model keeps
    // the panel off a locked screen: it asks for this, and for bringing the
    // panel forward, only while the screen is not locked.
    void show(bool focus) override;
    // A keyboard step; a positive `dy` is up. Saves and reports "move" once.
    void move(double dx, double dy) override;
    void setCaptureExclusion(bool excluded) override;
    bool panelVisible() const override;
    void orderFrontWithoutActivating() override;
    void orderOut() override;

    // Puts the panel where it was saved on the main screen, or 24 in from
    // that screen's top-right corner.
    void reset();
    // Sizes the panel to the model's overlay height, keeping its top edge.
    void resizeToContent();
    // Pulls the panel inside the screens.
    void clamp();
    // Forgets the saved frames of every connected screen and puts the panel
    // at the default place with its standard width.
    void resetDefault() override;

    OverlayWindowPort &window() const { return *m_window; }

    // Told "show" after every show and "move" after every move of the panel
    // that the controller did not make itself as an adjustment.
    std::function<void(const QString &)> onInteraction;

    static QString positionKey(const OverlayScreen &screen);

private:
    void windowDidMove();
    void windowDidEndLiveResize();
    void persist();
    void report(const QString &interaction);
    // Sets a frame that is neither saved nor reported as a move.
    void adjustFrame(const ScreenRect &frame);
    void setOwnFrame(const QRect &frame);
    QList<ScreenRect> layoutScreens() const;
    double contentHeight() const;
    void placeAtDefaultOrSaved(bool useSaved);

    std::unique_ptr<OverlayWindowPort> m_window;
    QSettings &m_settings;
    QPointer<AppModel> m_model;
    const bool m_preview;
    // Raised while the controller adjusts the frame itself.
    bool m_adjustingFrame = false;
    // The window system reports moves later than they are made: a report of
    // the frame the controller set last is not the user's move.
    std::optional<QPoint> m_ownPosition;
};
