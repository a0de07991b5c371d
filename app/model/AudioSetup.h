#pragma once

#include "AudioSetupAction.h"
#include "ServiceFailure.h"

#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppModel;
class QSettings;

// The guide's audio setup: the access steps, the local two-source check, the
// readiness bookkeeping and the re-checks before listening. It keeps no
// published state of its own: what the views see it sets on the model.
class AudioSetup {
public:
    AudioSetup(AppModel &model, QSettings &settings, bool preview);
    AudioSetup(const AudioSetup &) = delete;
    AudioSetup &operator=(const AudioSetup &) = delete;
    ~AudioSetup();

    // Reads the stored readiness and consent at launch.
    void settleReadiness();
    void recheckAudioPermissions();
    QCoro::Task<> refreshAudioSetupAccess();
    bool ensureAudioReady();
    void prepareAudioPermissions(AudioSetupAction action);
    void finishAudioSetup();
    void openAudioPermissionSettings(std::optional<AudioSetupAction> target);

private:
    QCoro::Task<> runAudioSetup(AudioSetupAction action);
    void failAudioSetup(std::optional<AudioSetupAction> step, const ServiceFailure &failure);

    AppModel &m_model;
    QSettings &m_settings;
    const bool m_preview;
    OwnerLifetime<AudioSetup> m_lifetime;
    std::optional<QCoro::Task<>> m_permissionTask;
};
