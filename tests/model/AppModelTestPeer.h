#pragma once

#include "model/AppModel.h"

// Reaches the model's private engine fields that the session operations set,
// so the rules that read them can be tested before those operations exist.
class AppModelTestPeer {
public:
    static void setLive(AppModel &model, std::shared_ptr<LiveSpeechPort> live)
    {
        model.m_live = std::move(live);
    }
    static void setCaptureOrigin(AppModel &model, double origin) { model.m_captureOrigin = origin; }
    static double captureOrigin(const AppModel &model) { return model.m_captureOrigin; }
    static double lastConversationActivity(const AppModel &model)
    {
        return model.m_lastConversationActivity;
    }
    static std::map<Track, double> lastMeterAt(const AppModel &model)
    {
        return model.m_lastMeterAt;
    }
};
