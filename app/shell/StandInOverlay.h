#pragma once

#include "model/OverlayPort.h"

// Stands in for the floating panel's controller until it exists: there is
// no panel, and nothing claims there is one.
class StandInOverlay final : public OverlayPort {
public:
    void show(bool) override { }
    void move(double, double) override { }
    void setCaptureExclusion(bool) override { }
    bool panelVisible() const override { return false; }
    void orderFrontWithoutActivating() override { }
    void orderOut() override { }
    void resetDefault() override { }
};
