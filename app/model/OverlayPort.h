#pragma once

// What the model needs of the floating panel's controller.
class OverlayPort {
public:
    virtual ~OverlayPort() = default;

    // Puts the panel on screen; with `focus` it also takes the keyboard focus.
    virtual void show(bool focus) = 0;
    // Moves the panel by points; a positive `dy` moves it up.
    virtual void move(double dx, double dy) = 0;
    virtual void setCaptureExclusion(bool excluded) = 0;
    virtual bool panelVisible() const = 0;
    virtual void orderFrontWithoutActivating() = 0;
    virtual void orderOut() = 0;
    // Forgets the panel's saved places and puts it at its default place,
    // without showing it.
    virtual void resetDefault() = 0;
};
