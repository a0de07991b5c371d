#pragma once

#include "model/AppModel.h"

#include <QString>

#include <optional>
#include <vector>

// The application object with its session and assistance operations
// replaced by a log of the calls it receives, so the rules of the state
// model can be checked on their own.
class SpyAppModel final : public AppModel {
public:
    using AppModel::AppModel;

    std::vector<QString> calls;
    // The error shown when pause() was called.
    std::optional<QString> errorAtPause;
    std::vector<AudioSourceFailure> captureFailures;
    // The track of each of the failures above.
    std::vector<Track> failedTracks;

    void ask() override { calls.push_back(QStringLiteral("ask")); }
    void pause() override
    {
        calls.push_back(QStringLiteral("pause"));
        errorAtPause = error();
    }
    void resume() override { calls.push_back(QStringLiteral("resume")); }
    void stop() override { calls.push_back(QStringLiteral("stop")); }

    std::optional<QCoro::Task<>> cancelAutomaticHelp() override
    {
        calls.push_back(QStringLiteral("cancelAutomaticHelp"));
        return std::nullopt;
    }
    void handleCaptureFailure(Track track, AudioSourceFailure failure) override
    {
        calls.push_back(QStringLiteral("handleCaptureFailure"));
        failedTracks.push_back(track);
        captureFailures.push_back(std::move(failure));
    }
    void switchAccount() override { calls.push_back(QStringLiteral("switchAccount")); }
};
