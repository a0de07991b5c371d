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

    static void setLastConversationActivity(AppModel &model, double at)
    {
        model.m_lastConversationActivity = at;
    }
    static AutomaticHelpPolicy &automaticPolicy(AppModel &model) { return model.m_automaticPolicy; }
    static void checkAutomaticHelp(AppModel &model, bool requested = false)
    {
        model.checkAutomaticHelp(requested);
    }
    static bool pendingAnswerNow(const AppModel &model) { return model.m_pendingAnswerNow; }
    static std::optional<QUuid> automaticRequestID(const AppModel &model)
    {
        return model.m_automaticRequestID;
    }
    static std::optional<QUuid> requestID(const AppModel &model) { return model.m_requestID; }
    static bool changingAccount(const AppModel &model) { return model.m_changingAccount; }
    static bool storeOpen(const AppModel &model) { return model.m_repository != nullptr; }
};
