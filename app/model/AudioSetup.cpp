/*
 * Decides whether listening may begin and runs the guide's audio steps towards that. The state
 * that the views show is held by the model; the stored flag for a passed check is written here. A
 * step request marks the model busy and starts one coroutine, which takes the microphone, computer
 * audio and local check in that order, as far as asked, and skips the rest after a failure. A
 * passed check sets the flag; a failure, or a re-check outside a setup run that finds listening
 * impossible, clears it. The gate before listening asks for current access again instead of
 * relying on the flag.
 */
#include "AudioSetup.h"

#include "AppModel.h"

#include "Preferences.h"

#include "AudioSetupRecovery.h"

// The audio setup of the guide: the access steps, the local two-source check,
// the readiness bookkeeping and the re-checks before listening. The desktop
// asks no permission: "access" means the sound server answers with a default
// source and a monitor of the default sink.

AudioSetup::AudioSetup(AppModel &model, QSettings &settings, bool preview)
    : m_model(model), m_settings(settings), m_preview(preview), m_lifetime(*this)
{
}

// Ends the lifetime first, so a coroutine still waiting on a service finds its guard dead when it
// resumes and returns without touching this object.
AudioSetup::~AudioSetup()
{
    m_lifetime.end();
}

// Combines the stored result of an earlier check with what both services report now, so a stored
// pass is not mistaken for current access.
void AudioSetup::settleReadiness()
{
    // These go through the setters: the consent is written back and a needed
    // permission setup reopens the guide.
    const Preferences preferences(m_settings);
    m_model.setAudioReadiness(ListeningReadiness(
        m_model.capture().microphoneAuthorized(), m_model.screen().captureAuthorized(),
        preferences.flag(Preferences::audioSetupComplete)));
    m_model.setSetupConsent(preferences.flag(Preferences::listeningConsent));
    // Has to come last: it reads back the readiness and the consent that the two calls above have
    // just set.
    m_model.setPermissionSetupVisible(
        !(m_model.audioReadiness().canListen() && m_model.setupConsent()));
}

// Refreshes readiness from both services and, when listening is no longer possible, withdraws the
// stored pass, stops an active session and shows the guide. In preview the services are not asked
// and readiness stays as it was.
void AudioSetup::recheckAudioPermissions()
{
    if (m_preview)
        return;
    ListeningReadiness readiness = m_model.audioReadiness();
    readiness.refresh(m_model.capture().microphoneAuthorized(),
                      m_model.screen().captureAuthorized());
    m_model.setAudioReadiness(readiness);
    // While a setup step runs, only the readiness is updated. The run calls this between its
    // steps, when access may still be incomplete, and it reports its own outcome at the end.
    if (m_model.audioReadiness().canListen() || m_model.setupBusy())
        return;
    // Clearing the stored flag makes the loss outlast a restart: the next settling of readiness
    // starts without a pass.
    Preferences(m_settings).setFlag(Preferences::audioSetupComplete, false);
    if (isActive(m_model.phase()))
        m_model.stop();
    m_model.setPermissionSetupVisible(true);
}

QCoro::Task<> AudioSetup::refreshAudioSetupAccess()
{
    if (m_preview || m_model.setupBusy() || isActive(m_model.phase()))
        co_return;
    const OwnerGuard<AudioSetup> guard = m_lifetime.guard();
    // Computer audio is prepared only where access is already reported. The result is not looked
    // at, because the re-check below asks the services again.
    if (m_model.screen().captureAuthorized()) {
        auto preparing = m_model.screen().prepareComputerAudio(true);
        co_await std::move(preparing);
        if (!guard.alive())
            co_return;
    }
    recheckAudioPermissions();
}

// Gate for starting to listen: true only with current readiness and consent. Otherwise it also
// leads the user back to the guide, so calling it is not a mere query. The re-check comes first
// because access may have gone since readiness was last set.
bool AudioSetup::ensureAudioReady()
{
    recheckAudioPermissions();
    if (m_model.audioReadiness().canListen() && m_model.setupConsent())
        return true;
    m_model.setListeningMessage(
        m_model.t(QStringLiteral("Complete the audio check before your interview."),
                  QStringLiteral("أكمل فحص الصوت قبل المقابلة.")));
    m_model.setPermissionSetupVisible(true);
    m_model.setOverlayDetails(QString());
    // The callback is optional; without it the guide is still marked visible but no window is
    // opened from here.
    if (m_model.openLibrary)
        m_model.openLibrary();
    return false;
}

void AudioSetup::prepareAudioPermissions(AudioSetupAction action)
{
    if (m_model.setupBusy() || isActive(m_model.phase()))
        return;
    if (m_preview) {
        m_model.setSetupMessage(m_model.t(
            QStringLiteral("Use the main Tesrano app to allow permissions and test audio."),
            QStringLiteral("استخدم تطبيق Tesrano الرئيسي للسماح بالأذونات وفحص الصوت.")));
        return;
    }
    // Only actions that include the local check record from the sources, so only they need consent
    // first. Asking for microphone or computer audio access alone goes ahead without it.
    if ((action == AudioSetupAction::check || action == AudioSetupAction::all)
        && !m_model.setupConsent()) {
        m_model.setSetupMessage(
            m_model.t(QStringLiteral("Confirm that you have permission to use these sources before "
                                     "testing audio."),
                      QStringLiteral("أكد أن لديك إذنًا باستخدام هذه المصادر قبل فحص الصوت.")));
        return;
    }
    // Busy must be set before the task is made. A QCoro task runs at once up to its first
    // suspension, so a run that never had to wait would clear busy before returning here, and
    // setting it afterwards would leave setup locked.
    m_model.setSetupBusy(true);
    m_model.setSetupAction(action);
    m_model.setSetupNeedsReopen(false);
    m_model.setSetupSettingsTarget(std::nullopt);
    m_permissionTask.emplace(runAudioSetup(action));
}

// Runs one step, or all three in order. `step` remembers the last step reached and `failure` its
// error; a set `failure` skips the later steps, and both are handled once at the end. After every
// wait the guard is checked before any member is used.
QCoro::Task<> AudioSetup::runAudioSetup(AudioSetupAction action)
{
    const OwnerGuard<AudioSetup> guard = m_lifetime.guard();
    const bool all = action == AudioSetupAction::all;
    std::optional<AudioSetupAction> step;
    std::optional<ServiceFailure> failure;

    if (action == AudioSetupAction::microphone || all) {
        step = AudioSetupAction::microphone;
        m_model.setSetupMessage(
            m_model.t(QStringLiteral("Allow Microphone access if your desktop asks."),
                      QStringLiteral("اسمح بالوصول إلى الميكروفون إذا طلب سطح المكتب ذلك.")));
        auto requesting = m_model.capture().requestMicrophoneForSetup();
        const bool granted = co_await std::move(requesting);
        if (!guard.alive())
            co_return;
        if (!granted) {
            failure = ServiceFailure::withMessage(
                QStringLiteral("Microphone access is unavailable. Open the sound settings, or turn "
                               "off this source."));
        } else {
            recheckAudioPermissions();
            m_model.setSetupMessage(
                m_model.t(QStringLiteral("Microphone allowed. Next, allow Computer audio."),
                          QStringLiteral("تم السماح بالميكروفون. اسمح بصوت الكمبيوتر بعد ذلك.")));
        }
    }
    if (!failure && (action == AudioSetupAction::computerAudio || all)) {
        step = AudioSetupAction::computerAudio;
        m_model.setSetupMessage(
            m_model.t(QStringLiteral("Allow Screen & System Audio Recording if your desktop asks."),
                      QStringLiteral("اسمح بتسجيل الشاشة وصوت النظام إذا طلب سطح المكتب ذلك.")));
        auto preparing = m_model.screen().prepareComputerAudio(true);
        const auto prepared = co_await std::move(preparing);
        if (!guard.alive())
            co_return;
        if (!prepared) {
            failure = prepared.error();
        } else {
            recheckAudioPermissions();
            m_model.setSetupMessage(
                m_model.t(QStringLiteral("Computer audio allowed. Run the local check when both "
                                         "sources are ready."),
                          QStringLiteral("تم السماح بصوت الكمبيوتر. شغّل الفحص المحلي بعد جاهزية "
                                         "المصدرين.")));
        }
    }
    // Reached with `all` only when both access steps succeeded; with `check` alone nothing has
    // been asked for yet, so access is read again first.
    if (!failure && (action == AudioSetupAction::check || all)) {
        step = AudioSetupAction::check;
        recheckAudioPermissions();
        // Missing microphone access is answered with a pointer to that step, not treated as a
        // failure: the check did not run, so this branch leaves the stored flag alone.
        if (!m_model.audioReadiness().microphone()) {
            m_model.setSetupSettingsTarget(AudioSetupAction::microphone);
            m_model.setSetupMessage(
                m_model.t(QStringLiteral("Click Your microphone first to allow access."),
                          QStringLiteral("اضغط الميكروفون أولًا للسماح بالوصول.")));
        } else {
            m_model.setSetupMessage(
                m_model.t(QStringLiteral("Testing both sources locally. No audio is saved or "
                                         "uploaded."),
                          QStringLiteral("جارٍ فحص المصدرين محليًا. لا يُحفظ الصوت ولا يُرفع.")));
            auto preparing = m_model.screen().prepareComputerAudio(true);
            const auto prepared = co_await std::move(preparing);
            if (!guard.alive())
                co_return;
            // Folds a failed preparation into the same result type, so one test below covers both
            // errors. The filter is asked for only after preparation succeeded.
            auto filter = prepared
                ? m_model.screen().computerAudioFilter()
                : std::expected<SourceFilter, ServiceFailure>(std::unexpected(prepared.error()));
            if (!filter) {
                failure = filter.error();
            } else {
                auto verifying = m_model.capture().verifySetup(std::move(*filter));
                const auto verified = co_await std::move(verifying);
                if (!guard.alive())
                    co_return;
                if (!verified)
                    failure = verified.error();
            }
            if (!failure) {
                // Access is read again because it may have changed during the test. The pass is
                // stored only if readiness as a whole then allows listening; otherwise a test that
                // ran without error still ends as a failure.
                ListeningReadiness readiness = m_model.audioReadiness();
                readiness.refresh(m_model.capture().microphoneAuthorized(),
                                  m_model.screen().captureAuthorized());
                readiness.markTested();
                m_model.setAudioReadiness(readiness);
                if (m_model.audioReadiness().canListen()) {
                    Preferences(m_settings).setFlag(Preferences::audioSetupComplete, true);
                    m_model.setSetupMessage(
                        m_model.t(QStringLiteral("Both sources passed. You're ready to continue. "
                                                 "Listening has not started."),
                                  QStringLiteral("نجح فحص المصدرين. يمكنك المتابعة. لم يبدأ "
                                                 "الاستماع بعد.")));
                    m_model.setError(std::nullopt);
                    m_model.setListeningMessage(QString());
                } else {
                    failure = ServiceFailure::withMessage(
                        QStringLiteral("Audio setup is needed. Complete the permission "
                                       "check before listening."));
                }
            }
        }
    }
    // The failure is handled while setup is still busy, and busy is cleared last, so no new step
    // can begin before the messages and targets of this one are settled.
    if (failure)
        failAudioSetup(step, *failure);
    m_model.setSetupBusy(false);
    m_model.setSetupAction(std::nullopt);
}

// Withdraws readiness in memory and in the settings, whichever step failed, so a pass from an
// earlier check does not survive. The guide's text follows from the step and the kind of recovery,
// not from the failure's own message.
void AudioSetup::failAudioSetup(std::optional<AudioSetupAction> step, const ServiceFailure &failure)
{
    m_model.setAudioReadiness(ListeningReadiness(m_model.capture().microphoneAuthorized(),
                                                 m_model.screen().captureAuthorized(), false));
    Preferences(m_settings).setFlag(Preferences::audioSetupComplete, false);
    if (step == AudioSetupAction::microphone) {
        m_model.setSetupSettingsTarget(AudioSetupAction::microphone);
        m_model.setSetupMessage(m_model.t(
            QStringLiteral("Microphone access is off. Open the sound settings, check that "
                           "an input device is present, then click Your microphone "
                           "again."),
            QStringLiteral("الوصول إلى الميكروفون معطل. افتح إعدادات الصوت وتحقق من وجود "
                           "جهاز إدخال ثم اضغط الميكروفون مجددًا.")));
        return;
    }
    // The recovery is derived from the platform's error domain and code together with current
    // access. A failure without platform details can't be classified and falls back to a retry.
    const AudioSetupRecovery recovery = failure.platform
        ? audioSetupRecoveryAction(failure.platform->domain, failure.platform->code,
                                   m_model.screen().captureAuthorized())
        : AudioSetupRecovery::retry;
    // Set before the branches so that a plain retry also clears a reopen request.
    m_model.setSetupNeedsReopen(recovery == AudioSetupRecovery::reopenAndRecheck);
    if (recovery == AudioSetupRecovery::retry) {
        m_model.setSetupSettingsTarget(std::nullopt);
        m_model.setSetupMessage(
            m_model.t(QStringLiteral("The audio check could not start on this device. Check your "
                                     "microphone/input device, then try the local check again. No "
                                     "audio was uploaded."),
                      QStringLiteral("تعذر بدء فحص الصوت على هذا الجهاز. تحقق من الميكروفون وجهاز "
                                     "الإدخال ثم أعد الفحص المحلي. لم يتم رفع أي صوت.")));
        return;
    }
    m_model.setSetupSettingsTarget(AudioSetupAction::computerAudio);
    m_model.setSetupMessage(
        m_model.t(QStringLiteral("The sound server is still refusing access. If Tesrano is already "
                                 "allowed, close and reopen Tesrano, then click Computer audio "
                                 "again. If it still fails, check the sound settings and reopen "
                                 "the app."),
                  QStringLiteral("لا يزال خادم الصوت يرفض الوصول. إذا كان Tesrano مسموحًا، أغلقه "
                                 "وأعد فتحه ثم اضغط صوت الكمبيوتر مجددًا. إذا استمر الخطأ، تحقق "
                                 "من إعدادات الصوت ثم أعد فتح التطبيق.")));
}

void AudioSetup::finishAudioSetup()
{
    // The gate runs before the busy test, so missing readiness or consent brings the guide back
    // even during a run. While the tutorial is visible, the guide closes but the overlay and
    // workspace are left alone.
    if (!ensureAudioReady() || m_model.setupBusy())
        return;
    m_model.setPermissionSetupVisible(false);
    if (m_model.tutorialVisible())
        return;
    m_model.showOverlay(false);
    if (m_model.closeWorkspace)
        m_model.closeWorkspace();
}

void AudioSetup::openAudioPermissionSettings(std::optional<AudioSetupAction> target)
{
    // An explicit target wins, then the one left by the last step, then the source more likely to
    // be missing. With neither target set and microphone access off, this gives the microphone and
    // so the input devices; with access on, computer audio.
    const AudioSetupAction pane = target.value_or(m_model.setupSettingsTarget().value_or(
        m_model.capture().microphoneAuthorized() ? AudioSetupAction::computerAudio
                                                 : AudioSetupAction::microphone));
    // Every value other than the microphone, the combined ones included, opens the output devices.
    const Track track = pane == AudioSetupAction::microphone ? Track::microphone : Track::system;
    if (m_model.capture().openSoundSettings(track))
        return;
    // No sound settings program: say what to look at instead.
    m_model.setSetupMessage(
        m_model.t(QStringLiteral("No sound settings program was found. Check that the sound server "
                                 "is running, that an input device is connected, and that the "
                                 "default output device is available."),
                  QStringLiteral("لم يُعثر على برنامج لإعدادات الصوت. تحقق من تشغيل خادم الصوت "
                                 "ومن توصيل جهاز إدخال ومن توفر جهاز الإخراج الافتراضي.")));
}
