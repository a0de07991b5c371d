/*
 * Drives a real session model through the events that interrupt listening and the steps that come
 * before it: sleep and screen lock, choosing sources, snapshots and the audio setup. Tests change
 * a field of the fake services, call a model operation and compare the phase, the texts shown and
 * the panel. Closed gates hold a service call midway, so that an interruption can arrive before
 * the call finishes. Setup cases are table rows that start from a stored preference saying setup
 * is not complete.
 */
#include "SessionFixture.h"

#include "CaseName.h"

namespace {

const QString sleepNotice = QStringLiteral("Paused for sleep or screen lock. Resume when ready.");

TEST(SleepOrLock, PausesAStartingOrListeningSessionWithTheNotice)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->sleepOrLock();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->notice(), sleepNotice);

    // The notice is cleared first, so a second sleep signal that set it again on a paused session
    // would show up here.
    model->setNotice(std::nullopt);
    model->sleepOrLock();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_FALSE(model->notice());

    // The closed gate holds the capture's start, which keeps the resumed session in the starting
    // phase. Without it the start would complete inside resume() and this would repeat the
    // listening case.
    fixture.services.capture->startGate = closedGate();
    model->resume();
    ASSERT_EQ(model->phase(), SessionPhase::starting);
    model->sleepOrLock();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    // The held start finishes only now, after the pause. A late success must neither move the
    // session to listening nor leave the capture running.
    fixture.services.capture->startGate->open();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_FALSE(fixture.services.capture->running);
}

TEST(SleepOrLock, AbandonsAListenPreparation)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // Holding the screen service's load leaves the preparation that toggleListening() began
    // unfinished. No audio was being taken yet, so no sleep notice is expected, and the late load
    // must not go on to start a session.
    fixture.services.screen->loadGate = closedGate();
    model->toggleListening();
    ASSERT_TRUE(model->preparingListening());
    model->sleepOrLock();
    EXPECT_FALSE(model->preparingListening());
    EXPECT_FALSE(model->notice());
    fixture.services.screen->loadGate->open();
    EXPECT_EQ(model->phase(), SessionPhase::idle);
}

// A lock, in each phase a session can meet it in and with the panel shown
// or not: a session that takes audio pauses with the sleep notice, the panel
// goes and nothing brings it back while the screen stays locked; the unlock
// brings back the panel as it was and resumes nothing.
struct LockCase {
    // Becomes part of the test's name unchanged, so it must hold just letters, digits and
    // underscores and differ from the other rows; GoogleTest rejects spaces.
    std::string name;
    bool listening;
    bool panelShown;
};

class ScreenLock : public testing::TestWithParam<LockCase> { };

TEST_P(ScreenLock, pausesKeepsThePanelAwayAndUnlockBringsItBackAsItWas)
{
    const LockCase &row = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    auto overlay = std::make_unique<FakeOverlay>();
    FakeOverlay &panel = *overlay;
    model->installOverlay(std::move(overlay));
    if (row.listening) {
        model->start();
        ASSERT_EQ(model->phase(), SessionPhase::listening);
    }
    // Set after start(), and with the recorded shows cleared, so whatever starting did to the
    // panel affects neither the state the lock meets nor the lists compared below.
    panel.visible = row.panelShown;
    panel.shows.clear();

    model->setScreenLocked(ScreenLockSource::session, true);
    EXPECT_TRUE(model->screenLocked());
    EXPECT_EQ(model->phase(), row.listening ? SessionPhase::paused : SessionPhase::idle);
    EXPECT_EQ(model->notice(), row.listening ? std::optional(sleepNotice) : std::nullopt);
    EXPECT_FALSE(fixture.services.capture->running);
    EXPECT_FALSE(panel.visible);

    // What shows the panel otherwise: a screenshot, the sharing details, a
    // second lock signal.
    model->snapshot();
    model->openSharingDetails();
    model->setScreenLocked(ScreenLockSource::session, true);
    EXPECT_TRUE(panel.shows.empty());
    EXPECT_FALSE(panel.visible);

    // Putting the panel back changes `visible` without adding to `shows`. In the rows where the
    // panel was hidden before the lock, it stays hidden.
    model->setScreenLocked(ScreenLockSource::session, false);
    EXPECT_FALSE(model->screenLocked());
    EXPECT_EQ(panel.visible, row.panelShown);
    EXPECT_TRUE(panel.shows.empty()) << "back as it was, without the keyboard";
    EXPECT_EQ(model->phase(), row.listening ? SessionPhase::paused : SessionPhase::idle)
        << "the user resumes";
    // The same call that was ignored during the lock now shows the panel, so the empty list above
    // was due to the lock. The recorded `false` means shown without focus.
    model->openSharingDetails();
    EXPECT_EQ(panel.shows, std::vector<bool> { false });
}

INSTANTIATE_TEST_SUITE_P(SleepOrLock, ScreenLock,
                         testing::Values(LockCase { "listeningWithThePanelShown", true, true },
                                         LockCase { "listeningWithThePanelAway", true, false },
                                         LockCase { "idleWithThePanelShown", false, true },
                                         LockCase { "idleWithThePanelAway", false, false }),
                         [](const testing::TestParamInfo<LockCase> &info) {
                             return info.param.name;
                         });

// The user back at a desktop whose lock nobody said ended: what they do in
// the app asks the system first. While it says the screen is locked nothing
// of it runs and nothing resumes the session; once it does not, or cannot
// tell, the lock ends, the panel is back and the act runs.
TEST(ScreenLockReturn, RunsTheUsersActOnlyOnceTheSystemConfirmsNoLock)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    auto overlay = std::make_unique<FakeOverlay>();
    FakeOverlay &panel = *overlay;
    model->installOverlay(std::move(overlay));
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    panel.visible = true;
    std::function<void(bool)> asked;
    model->askScreenLocked = [&](std::function<void(bool)> answer) { asked = std::move(answer); };
    model->setScreenLocked(ScreenLockSource::session, true);
    ASSERT_EQ(model->phase(), SessionPhase::paused);
    int acts = 0;
    const auto act = [&] {
        ++acts;
        model->resume();
    };

    model->whenPresent(act);
    ASSERT_TRUE(asked) << "the system was not asked";
    // These calls do not wait for the system's answer as the act does, so the lock itself has to
    // stop them while the question is open.
    model->resume();
    model->toggleListening();
    EXPECT_EQ(model->phase(), SessionPhase::paused) << "resumed behind the lock";
    // Empties `asked` before calling the answer, so the later assertion on it holds only if the
    // model asks anew. The answer true means still locked, and the waiting act is dropped for
    // good: after the next answer, false, acts is 1 and not 2.
    std::exchange(asked, {})(true);
    EXPECT_EQ(acts, 0) << "ran while the system says the screen is locked";
    EXPECT_TRUE(model->screenLocked());
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_FALSE(fixture.services.capture->running);

    model->whenPresent(act);
    ASSERT_TRUE(asked);
    std::exchange(asked, {})(false);
    EXPECT_EQ(acts, 1);
    EXPECT_FALSE(model->screenLocked());
    EXPECT_TRUE(panel.visible) << "the panel is not back";
    EXPECT_EQ(model->phase(), SessionPhase::listening) << "the user's resume did not run";

    // Nothing to ask: no one can tell, and the user is here.
    model->askScreenLocked = nullptr;
    // A different lock source than before. With no function to ask, whenPresent() ends this lock
    // too and runs the act before it returns, so acts goes from 1 to 2.
    model->setScreenLocked(ScreenLockSource::screenSaver, true);
    model->whenPresent([&] { ++acts; });
    EXPECT_EQ(acts, 2);
    EXPECT_FALSE(model->screenLocked());
}

// Makes the same call twice, first with a load that fails and then with one that succeeds. The
// failure leaves the page at "prepare", reports the service's own text and does not call
// openLibrary.
TEST(ChooseSources, OpensTheSourcesPageOnlyWhenTheSourcesLoaded)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    int opened = 0;
    model->openLibrary = [&] { ++opened; };
    fixture.services.screen->loadFailure = ServiceFailure::withMessage(
        QStringLiteral("Audio setup is needed. Complete the permission check before listening."));
    model->chooseSources();
    EXPECT_EQ(model->page(), QStringLiteral("prepare"));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(
        model->error(),
        QStringLiteral("Audio setup is needed. Complete the permission check before listening."));

    fixture.services.screen->loadFailure.reset();
    model->chooseSources();
    EXPECT_EQ(model->page(), QStringLiteral("sources"));
    EXPECT_EQ(opened, 1);
}

TEST(Snapshot, SuccessShowsThePanelWithoutFocusAndFailureShowsTheError)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    auto overlay = std::make_unique<FakeOverlay>();
    FakeOverlay *panel = overlay.get();
    model->installOverlay(std::move(overlay));

    fixture.services.screen->captureFailure = ServiceFailure::withMessage(
        QStringLiteral("Choose an app, window, or display before using this source."));
    model->snapshot();
    EXPECT_TRUE(panel->shows.empty());
    EXPECT_EQ(model->error(),
              QStringLiteral("Choose an app, window, or display before using this source."));

    fixture.services.screen->captureFailure.reset();
    model->snapshot();
    EXPECT_EQ(panel->shows, std::vector<bool> { false });
    EXPECT_TRUE(model->tutorialInteractions().contains(QStringLiteral("screen")));
}

const QString m3 = QStringLiteral("Allow Microphone access if your desktop asks.");
const QString m4 = QStringLiteral("Microphone allowed. Next, allow Computer audio.");
const QString m5 = QStringLiteral("Allow Screen & System Audio Recording if your desktop asks.");
const QString m6
    = QStringLiteral("Computer audio allowed. Run the local check when both sources are ready.");
const QString m8 = QStringLiteral("Testing both sources locally. No audio is saved or uploaded.");
const QString m9
    = QStringLiteral("Both sources passed. You're ready to continue. Listening has not started.");
const QString m10
    = QStringLiteral("Microphone access is off. Open the sound settings, check that an "
                     "input device is present, then click Your microphone again.");
const QString m12
    = QStringLiteral("The audio check could not start on this device. Check your "
                     "microphone/input device, then try the local check again. No audio "
                     "was uploaded.");

struct SetupRow {
    std::string name;
    AudioSetupAction action;
    // Runs after the model is built and before messages are recorded, so a message raised by this
    // preparation does not upset the comparison.
    std::function<void(SessionFixture &, SessionModel &)> prepare;
    std::vector<QString> messages;
    // Stands for two results that must agree: the readiness held by the model and the stored
    // preference.
    bool complete;
    std::optional<AudioSetupAction> settingsTarget;
    bool needsReopen;
};

class AudioSetupTest : public testing::TestWithParam<SetupRow> { };

TEST_P(AudioSetupTest, RunsTheStepsAndKeepsTheReadiness)
{
    const SetupRow &row = GetParam();
    SessionFixture fixture;
    // Replaces the fixture's stored true before the model is built. A row that ends complete then
    // shows that the run itself stored it.
    fixture.storePreferences({ { QStringLiteral("audioSetup.v1.complete"), false } });
    auto model = fixture.makeSession();
    row.prepare(fixture, *model);
    std::vector<QString> messages;
    QObject::connect(model.get(), &AppModel::setupMessageChanged,
                     [&] { messages.push_back(model->setupMessage()); });

    model->prepareAudioPermissions(row.action);
    // Compares the whole sequence, so an extra, missing, repeated or misplaced message fails the
    // row.
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(model->audioReadiness().canListen(), row.complete);
    EXPECT_EQ(fixture.settings->value(QStringLiteral("audioSetup.v1.complete")).toBool(),
              row.complete);
    EXPECT_EQ(model->setupSettingsTarget(), row.settingsTarget);
    EXPECT_EQ(model->setupNeedsReopen(), row.needsReopen);
    EXPECT_FALSE(model->setupBusy());
    EXPECT_FALSE(model->setupAction());
}

ServiceFailure refusedAccess()
{
    ServiceFailure failure
        = ServiceFailure::withMessage(QStringLiteral("PulseAudio error 1: Access denied."));
    failure.platform = AudioSourceFailure { PulseAudioError::domain, PulseAudioError::access };
    return failure;
}

// The first row walks the whole chain: microphone asked (m3) and allowed (m4), computer audio
// asked (m5) and allowed (m6), then the local check started (m8) and passed (m9). The other rows
// stop at one point, and their last message says what to do next.
INSTANTIATE_TEST_SUITE_P(
    Session, AudioSetupTest,
    testing::Values(
        SetupRow { "all steps pass",
                   AudioSetupAction::all,
                   [](auto &, auto &) {},
                   { m3, m4, m5, m6, m8, m9 },
                   true,
                   std::nullopt,
                   false },
        SetupRow { "microphone refused ends the setup",
                   AudioSetupAction::all,
                   [](SessionFixture &f, SessionModel &) {
                       f.services.capture->microphoneGranted = false;
                   },
                   { m3, m10 },
                   false,
                   AudioSetupAction::microphone,
                   false },
        SetupRow {
            "check without microphone access asks for the microphone first",
            AudioSetupAction::check,
            [](SessionFixture &f, SessionModel &) { f.services.capture->authorized = false; },
            { QStringLiteral("Click Your microphone first to allow access.") },
            false,
            AudioSetupAction::microphone,
            false },
        SetupRow { "check whose stream fails offers a retry",
                   AudioSetupAction::check,
                   [](SessionFixture &f, SessionModel &) {
                       // Access is granted here and just the stream fails, so no settings target
                       // is expected; the remedy is another try.
                       f.services.capture->verifyFailure
                           = ServiceFailure::withMessage(QStringLiteral(
                               "The selected source is no longer available. Choose it again."));
                   },
                   { m8, m12 },
                   false,
                   std::nullopt,
                   false },
        SetupRow { "refused access while allowed asks to reopen",
                   AudioSetupAction::computerAudio,
                   [](SessionFixture &f, SessionModel &) {
                       // The sources fail to load with an access error although capture is still
                       // marked authorized. That pairing leads to the advice to reopen, so
                       // needsReopen is true.
                       f.services.screen->loadFailure = refusedAccess();
                   },
                   { m5,
                     QStringLiteral(
                         "The sound server is still refusing access. If Tesrano is already "
                         "allowed, close and reopen Tesrano, then click Computer audio again. If "
                         "it still fails, check the sound settings and reopen the app.") },
                   false,
                   AudioSetupAction::computerAudio,
                   true },
        SetupRow {
            "check without consent is refused",
            AudioSetupAction::check,
            [](SessionFixture &, SessionModel &m) { m.setSetupConsent(false); },
            { QStringLiteral("Confirm that you have permission to use these sources before testing "
                             "audio.") },
            false,
            std::nullopt,
            false }),
    CaseName());

// Consent alone is missing, since the fixture stored a completed setup. The details are set
// beforehand so that the test can see them cleared when the setup is shown.
TEST(AudioSetup, EnsureAudioReadyWithoutConsentShowsTheSetup)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->setSetupConsent(false);
    model->setOverlayDetails(QStringLiteral("sharing"));
    EXPECT_FALSE(model->ensureAudioReady());
    EXPECT_EQ(model->listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
    EXPECT_TRUE(model->permissionSetupVisible());
    EXPECT_EQ(model->overlayDetails(), QString());
}

// Lost access ends the session as completed, not paused as sleep does. The stored completion is
// withdrawn too, and the setup is shown again.
TEST(AudioSetup, RecheckWithAccessGoneStopsTheSessionAndWithdrawsTheCheck)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.services.capture->authorized = false;
    model->recheckAudioPermissions();
    EXPECT_EQ(model->phase(), SessionPhase::completed);
    EXPECT_FALSE(fixture.settings->value(QStringLiteral("audioSetup.v1.complete")).toBool());
    EXPECT_TRUE(model->permissionSetupVisible());
}

// Without an argument the target depends on access: computer audio while capture is authorized,
// the microphone once it is not. The explicit argument in the second call picks the microphone
// although access is granted.
TEST(AudioSetup, SettingsOpenTheMatchingSoundSettingsOrSayWhatToCheck)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->openAudioPermissionSettings();
    model->openAudioPermissionSettings(AudioSetupAction::microphone);
    fixture.services.capture->authorized = false;
    model->openAudioPermissionSettings();
    EXPECT_EQ(fixture.services.capture->soundSettingsOpened,
              (std::vector<Track> { Track::system, Track::microphone, Track::microphone }));

    fixture.services.capture->soundSettingsAvailable = false;
    model->openAudioPermissionSettings();
    EXPECT_TRUE(
        model->setupMessage().startsWith(QStringLiteral("No sound settings program was found.")));
}

} // namespace
