#pragma once

#include "ModelFixture.h"

#include <memory>

// A model for the guide's tests on the virtual clock, with the panel's
// stand-in installed. `ready` makes the audio setup complete: both sources
// allowed, checked and consented to.
struct GuideModel {
    explicit GuideModel(bool preview = true, bool ready = false, bool realAccount = false)
    {
        fixture.services.microphoneAuthorized = ready;
        fixture.services.captureAuthorized = ready;
        fixture.services.realAccount = realAccount;
        model = fixture.makeModel(preview);
        auto panel = std::make_unique<FakeOverlay>();
        overlay = panel.get();
        model->installOverlay(std::move(panel));
        if (ready) {
            model->setAudioReadiness(ListeningReadiness(true, true, true));
            model->setSetupConsent(true);
        }
    }

    // Work still waiting on the virtual clock wakes, finds its owner gone and
    // ends, so nothing outlives the test.
    ~GuideModel()
    {
        model.reset();
        for (int i = 0; i < 100 && fixture.clock.pendingSleepers() > 0; ++i)
            fixture.clock.advance(1);
    }
    GuideModel(const GuideModel &) = delete;
    GuideModel &operator=(const GuideModel &) = delete;

    // Takes away the access a moment after the setup was done.
    void withdrawAccess() const
    {
        fixture.services.capture->authorized = false;
        fixture.services.screen->authorized = false;
    }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model;
    FakeOverlay *overlay = nullptr;
};
