/*
 * Keeps the readiness record that gates listening, reading authorization afresh from the capture
 * and screen services. prepareAudioPermissions vets a request, marks setup busy and starts
 * runAudioSetup, which works through up to three steps and skips the rest after a failure.
 * failAudioSetup turns that failure into a message and a settings target. The stored completion
 * flag is set after a passed check and cleared on failure, or when a recheck outside a running
 * setup finds that listening isn't possible.
 */
#include "AppModel.h"

#include "Preferences.h"

#include "AudioSetupRecovery.h"

// The audio setup of the guide: the access steps, the local two-source check,
// the readiness bookkeeping and the re-checks before listening. The desktop
// asks no permission: "access" means the sound server answers with a default
// source and a monitor of the default sink.

void AppModel::recheckAudioPermissions()
{
    if (m_preview)
        return;
    ListeningReadiness readiness = m_audioReadiness;
    readiness.refresh(m_capture->microphoneAuthorized(), m_screen->captureAuthorized());
    setAudioReadiness(readiness);
    // During a setup run, access may still be missing because the steps are only now asking for
    // it. Readiness is updated, but the flag, the session and the guide are left alone. Without
    // the busy test, the recheck after the microphone step could clear the flag and show the guide
    // again in the middle of a run.
    if (m_audioReadiness.canListen() || m_setupBusy)
        return;
    Preferences(m_settings).setFlag(Preferences::audioSetupComplete, false);
    if (isActive(m_phase))
        stop();
    setPermissionSetupVisible(true);
}

// Prepares computer audio again if it is already authorized, then rechecks. The result of the
// preparation isn't used, because the recheck reads the authorization state itself.
QCoro::Task<> AppModel::refreshAudioSetupAccess()
{
    if (m_preview || m_setupBusy || isActive(m_phase))
        co_return;
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    if (m_screen->captureAuthorized()) {
        auto preparing = m_screen->prepareComputerAudio(true);
        co_await std::move(preparing);
        // The model may have gone away during the wait, so no member may be touched until the
        // guard confirms it is alive.
        if (!guard.alive())
            co_return;
    }
    recheckAudioPermissions();
}

// Returns true only when readiness allows listening and the user has given consent. A refusal has
// side effects: it sets a message, shows the guide, clears the overlay details and opens the
// library if that callback is set. The recheck may also have stopped an active session before this
// returns.
bool AppModel::ensureAudioReady()
{
    recheckAudioPermissions();
    if (m_audioReadiness.canListen() && m_setupConsent)
        return true;
    setListeningMessage(t(QStringLiteral("Complete the audio check before your interview."),
                          QStringLiteral("أكمل فحص الصوت قبل المقابلة.")));
    setPermissionSetupVisible(true);
    setOverlayDetails(QString());
    if (openLibrary)
        openLibrary();
    return false;
}

// Does nothing while a setup is running or a session is active. A preview, or a test without
// consent, gets a message and starts nothing.
void AppModel::prepareAudioPermissions(AudioSetupAction action)
{
    if (m_setupBusy || isActive(m_phase))
        return;
    if (m_preview) {
        setSetupMessage(
            t(QStringLiteral("Use the main Tesrano app to allow permissions and test audio."),
              QStringLiteral("استخدم تطبيق Tesrano الرئيسي للسماح بالأذونات وفحص الصوت.")));
        return;
    }
    // Only these two actions reach the local test, so the single access steps can run before
    // consent is given.
    if ((action == AudioSetupAction::check || action == AudioSetupAction::all) && !m_setupConsent) {
        setSetupMessage(
            t(QStringLiteral("Confirm that you have permission to use these sources before "
                             "testing audio."),
              QStringLiteral("أكد أن لديك إذنًا باستخدام هذه المصادر قبل فحص الصوت.")));
        return;
    }
    // Must be set before the run starts: it turns away a second request and keeps
    // recheckAudioPermissions from reacting to access that is still being asked for.
    setSetupBusy(true);
    setSetupAction(action);
    setSetupNeedsReopen(false);
    setSetupSettingsTarget(std::nullopt);
    m_permissionTask.emplace(runAudioSetup(action));
}

// Runs one step, or all three in order. Once failure is set, later steps are skipped, and step
// still names the last one entered. For example, with action all and the microphone refused, step
// stays at microphone and computer audio is never requested. An early return happens only when the
// model is gone; every other path reaches the end and clears the busy state.
QCoro::Task<> AppModel::runAudioSetup(AudioSetupAction action)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    const bool all = action == AudioSetupAction::all;
    std::optional<AudioSetupAction> step;
    std::optional<ServiceFailure> failure;

    if (action == AudioSetupAction::microphone || all) {
        step = AudioSetupAction::microphone;
        setSetupMessage(t(QStringLiteral("Allow Microphone access if your desktop asks."),
                          QStringLiteral("اسمح بالوصول إلى الميكروفون إذا طلب سطح المكتب ذلك.")));
        auto requesting = m_capture->requestMicrophoneForSetup();
        const bool granted = co_await std::move(requesting);
        if (!guard.alive())
            co_return;
        if (!granted) {
            failure = ServiceFailure::withMessage(
                QStringLiteral("Microphone access is unavailable. Open the sound settings, or turn "
                               "off this source."));
        } else {
            recheckAudioPermissions();
            setSetupMessage(
                t(QStringLiteral("Microphone allowed. Next, allow Computer audio."),
                  QStringLiteral("تم السماح بالميكروفون. اسمح بصوت الكمبيوتر بعد ذلك.")));
        }
    }
    if (!failure && (action == AudioSetupAction::computerAudio || all)) {
        step = AudioSetupAction::computerAudio;
        setSetupMessage(
            t(QStringLiteral("Allow Screen & System Audio Recording if your desktop asks."),
              QStringLiteral("اسمح بتسجيل الشاشة وصوت النظام إذا طلب سطح المكتب ذلك.")));
        auto preparing = m_screen->prepareComputerAudio(true);
        const auto prepared = co_await std::move(preparing);
        if (!guard.alive())
            co_return;
        if (!prepared) {
            // The service's own error is passed on, because failAudioSetup uses its platform
            // detail, if present, to choose the recovery.
            failure = prepared.error();
        } else {
            recheckAudioPermissions();
            setSetupMessage(
                t(QStringLiteral("Computer audio allowed. Run the local check when both "
                                 "sources are ready."),
                  QStringLiteral("تم السماح بصوت الكمبيوتر. شغّل الفحص المحلي بعد جاهزية "
                                 "المصدرين.")));
        }
    }
    if (!failure && (action == AudioSetupAction::check || all)) {
        step = AudioSetupAction::check;
        recheckAudioPermissions();
        // A missing microphone is not treated as a failure here. Only the target and message are
        // set, so failAudioSetup doesn't run and the user is sent back to the first step.
        if (!m_audioReadiness.microphone()) {
            setSetupSettingsTarget(AudioSetupAction::microphone);
            setSetupMessage(t(QStringLiteral("Click Your microphone first to allow access."),
                              QStringLiteral("اضغط الميكروفون أولًا للسماح بالوصول.")));
        } else {
            setSetupMessage(t(QStringLiteral("Testing both sources locally. No audio is saved or "
                                             "uploaded."),
                              QStringLiteral("جارٍ فحص المصدرين محليًا. لا يُحفظ الصوت ولا يُرفع.")));
            // Prepared again because the check can be run alone, without the computer audio step
            // before it.
            auto preparing = m_screen->prepareComputerAudio(true);
            const auto prepared = co_await std::move(preparing);
            if (!guard.alive())
                co_return;
            // Carries a preparation error over into the filter result, so the single test below
            // handles both failures.
            auto filter = prepared
                ? m_screen->computerAudioFilter()
                : std::expected<SourceFilter, ServiceFailure>(std::unexpected(prepared.error()));
            if (!filter) {
                failure = filter.error();
            } else {
                auto verifying = m_capture->verifySetup(std::move(*filter));
                const auto verified = co_await std::move(verifying);
                if (!guard.alive())
                    co_return;
                if (!verified)
                    failure = verified.error();
            }
            if (!failure) {
                ListeningReadiness readiness = m_audioReadiness;
                // Access may have changed while the test ran, so it is read again. canListen has
                // the last word: if it still says no after a passed test, the run ends as a
                // failure and the completion flag is not set.
                readiness.refresh(m_capture->microphoneAuthorized(), m_screen->captureAuthorized());
                readiness.markTested();
                setAudioReadiness(readiness);
                if (m_audioReadiness.canListen()) {
                    Preferences(m_settings).setFlag(Preferences::audioSetupComplete, true);
                    setSetupMessage(
                        t(QStringLiteral("Both sources passed. You're ready to continue. "
                                         "Listening has not started."),
                          QStringLiteral("نجح فحص المصدرين. يمكنك المتابعة. لم يبدأ "
                                         "الاستماع بعد.")));
                    setError(std::nullopt);
                    setListeningMessage(QString());
                } else {
                    failure = ServiceFailure::withMessage(QStringLiteral(
                        "Audio setup is needed. Complete the permission check before listening."));
                }
            }
        }
    }
    // step has a value here, since failure is only ever set inside a step.
    if (failure)
        failAudioSetup(step, *failure);
    setSetupBusy(false);
    setSetupAction(std::nullopt);
}

// Replaces the readiness record, clears the stored flag and picks the advice to show. A microphone
// failure gets the sound settings advice whatever its cause; for the other steps the platform
// error decides.
void AppModel::failAudioSetup(std::optional<AudioSetupAction> step, const ServiceFailure &failure)
{
    setAudioReadiness(ListeningReadiness(m_capture->microphoneAuthorized(),
                                         m_screen->captureAuthorized(), false));
    Preferences(m_settings).setFlag(Preferences::audioSetupComplete, false);
    if (step == AudioSetupAction::microphone) {
        setSetupSettingsTarget(AudioSetupAction::microphone);
        setSetupMessage(
            t(QStringLiteral("Microphone access is off. Open the sound settings, check that "
                             "an input device is present, then click Your microphone "
                             "again."),
              QStringLiteral("الوصول إلى الميكروفون معطل. افتح إعدادات الصوت وتحقق من وجود "
                             "جهاز إدخال ثم اضغط الميكروفون مجددًا.")));
        return;
    }
    // Only a failure with a platform domain and code can be classified. Without them the advice is
    // to retry.
    const AudioSetupRecovery recovery = failure.platform
        ? audioSetupRecoveryAction(failure.platform->domain, failure.platform->code,
                                   m_screen->captureAuthorized())
        : AudioSetupRecovery::retry;
    // Also lowers the flag for other outcomes. A recovery that is neither retry nor reopen still
    // gets the message at the end, but without the reopen flag.
    setSetupNeedsReopen(recovery == AudioSetupRecovery::reopenAndRecheck);
    if (recovery == AudioSetupRecovery::retry) {
        setSetupSettingsTarget(std::nullopt);
        setSetupMessage(
            t(QStringLiteral("The audio check could not start on this device. Check your "
                             "microphone/input device, then try the local check again. No "
                             "audio was uploaded."),
              QStringLiteral("تعذر بدء فحص الصوت على هذا الجهاز. تحقق من الميكروفون وجهاز "
                             "الإدخال ثم أعد الفحص المحلي. لم يتم رفع أي صوت.")));
        return;
    }
    setSetupSettingsTarget(AudioSetupAction::computerAudio);
    setSetupMessage(
        t(QStringLiteral("The sound server is still refusing access. If Tesrano is already "
                         "allowed, close and reopen Tesrano, then click Computer audio "
                         "again. If it still fails, check the sound settings and reopen "
                         "the app."),
          QStringLiteral("لا يزال خادم الصوت يرفض الوصول. إذا كان Tesrano مسموحًا، أغلقه "
                         "وأعد فتحه ثم اضغط صوت الكمبيوتر مجددًا. إذا استمر الخطأ، تحقق "
                         "من إعدادات الصوت ثم أعد فتح التطبيق.")));
}

void AppModel::finishAudioSetup()
{
    if (!ensureAudioReady() || m_setupBusy)
        return;
    setPermissionSetupVisible(false);
    // With the tutorial visible, only the guide is hidden; the overlay and workspace stay as they
    // are.
    if (m_tutorialVisible)
        return;
    if (m_overlay)
        m_overlay->show(false);
    if (closeWorkspace)
        closeWorkspace();
}

void AppModel::openAudioPermissionSettings(std::optional<AudioSetupAction> target)
{
    // The caller's target wins, then the one left by the last setup run, then a guess from access:
    // with the microphone authorized and no target, computer audio is chosen.
    const AudioSetupAction pane = target.value_or(m_setupSettingsTarget.value_or(
        m_capture->microphoneAuthorized() ? AudioSetupAction::computerAudio
                                          : AudioSetupAction::microphone));
    // Every pane other than the microphone opens the system track, check and all included.
    const Track track = pane == AudioSetupAction::microphone ? Track::microphone : Track::system;
    if (m_capture->openSoundSettings(track))
        return;
    // No sound settings program: say what to look at instead.
    setSetupMessage(
        t(QStringLiteral("No sound settings program was found. Check that the sound server "
                         "is running, that an input device is connected, and that the "
                         "default output device is available."),
          QStringLiteral("لم يُعثر على برنامج لإعدادات الصوت. تحقق من تشغيل خادم الصوت "
                         "ومن توصيل جهاز إدخال ومن توفر جهاز الإخراج الافتراضي.")));
}

void AppModel::openAudioDetails()
{
    toggleListening();
}
