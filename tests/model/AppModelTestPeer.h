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
    static std::map<Track, double> lastMeterAt(const AppModel &model)
    {
        return model.m_lastMeterAt;
    }

    static qsizetype keptRecords(const AppModel &model) { return model.m_pendingRecords.size(); }
    // The live session's engine.
    static std::uint64_t generation(const AppModel &model) { return model.m_machine.generation(); }
    static std::shared_ptr<LiveSpeechPort> live(const AppModel &model) { return model.m_live; }
    static bool tickerRunning(const AppModel &model) { return model.m_tickerRunning; }
    static void stopTicker(AppModel &model) { model.cancelTimer(); }
    static void tick(AppModel &model) { model.tick(); }
    static void setLastMeterAt(AppModel &model, Track track, double at)
    {
        model.m_lastMeterAt[track] = at;
    }
    static bool recovering(const AppModel &model)
    {
        return model.m_captureRecoveryTask != nullptr || model.m_captureRecoveryID.has_value();
    }
};
