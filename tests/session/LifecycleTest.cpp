/*
 * Drives the session model through its life against fake services: starting, pausing, resuming,
 * stopping, and being destroyed while work is still waiting. Gates hold an asynchronous step open
 * so that a test can act in the middle of it, the fixture clock stands in for elapsed time, and
 * settle lets queued work run. Most fakes finish at once when no gate is closed, so many tests
 * look at the phase directly after a call. Gates and failures must be set before the call they are
 * meant to affect. The stop tests also follow the finished record to its store, or to the place
 * where it waits for one.
 */
#include "SessionFixture.h"

#include "CaseName.h"

#include <array>
#include <functional>
#include <string>

namespace {

// Puts a fresh session model into one phase.
using PhaseSetup = std::function<void(SessionFixture &, SessionModel &)>;

// With no gate closed, the start runs through to listening within the call, so the setups below
// can go on from there without settling.
void toListening(SessionFixture &, SessionModel &model)
{
    model.start();
}

// One entry for each phase a table row can start from. Passing phases are held still: starting and
// stopping by a closed gate, finalizing by a drain time on a clock that nobody moves.
const std::vector<std::pair<SessionPhase, PhaseSetup>> phaseSetups {
    { SessionPhase::idle, [](SessionFixture &, SessionModel &) {} },
    { SessionPhase::starting,
      [](SessionFixture &fixture, SessionModel &model) {
          // The gate has to be there before the start. Otherwise the registration would finish at
          // once and the phase would go on to listening.
          fixture.services.auth->registerGate = closedGate();
          model.start();
      } },
    { SessionPhase::listening, toListening },
    { SessionPhase::paused,
      [](SessionFixture &fixture, SessionModel &model) {
          toListening(fixture, model);
          model.pause();
      } },
    { SessionPhase::stopping,
      [](SessionFixture &fixture, SessionModel &model) {
          toListening(fixture, model);
          fixture.services.capture->stopGate = closedGate();
          model.stop();
      } },
    { SessionPhase::finalizing,
      [](SessionFixture &fixture, SessionModel &model) {
          toListening(fixture, model);
          // The stop waits for the connection to drain for 11 seconds of fixture time. The phase
          // test does not advance the clock, so the session stays in finalizing.
          fixture.live(0).drainSeconds = 11;
          model.stop();
      } },
    { SessionPhase::completed,
      [](SessionFixture &fixture, SessionModel &model) {
          toListening(fixture, model);
          model.stop();
      } },
    { SessionPhase::failed,
      [](SessionFixture &fixture, SessionModel &model) {
          fixture.services.auth->registerFailure
              = ServiceFailure::withMessage(QStringLiteral("refused"));
          model.start();
          // The refusal has done its work once the phase is failed. It is taken back so that a
          // start made from this phase can reach listening.
          fixture.services.auth->registerFailure.reset();
      } },
};

// Where both phases are the same, the operation is expected to leave the phase alone, whether it
// is refused or simply has nothing to do.
struct PhaseOperationRow {
    std::string name;
    SessionPhase from;
    std::function<void(SessionModel &)> operation;
    SessionPhase to;
};

// The listen control tests near the end use toggle and start as well, so a change here reaches
// them too.
const std::function<void(SessionModel &)> toggle = [](SessionModel &m) { m.toggleListening(); };
const std::function<void(SessionModel &)> start = [](SessionModel &m) { m.start(); };
const std::function<void(SessionModel &)> pause = [](SessionModel &m) { m.pause(); };
const std::function<void(SessionModel &)> resume = [](SessionModel &m) { m.resume(); };
const std::function<void(SessionModel &)> stop = [](SessionModel &m) { m.stop(); };

class PhaseOperationTest : public testing::TestWithParam<PhaseOperationRow> { };

TEST_P(PhaseOperationTest, MovesThePhaseAsTheTableSays)
{
    const PhaseOperationRow &row = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // A phase named in the table needs an entry in phaseSetups, because the iterator is used just
    // as the search returns it.
    const auto setup
        = std::ranges::find(phaseSetups, row.from, &std::pair<SessionPhase, PhaseSetup>::first);
    setup->second(fixture, *model);
    // Stops the row here if the setup missed its phase; the result of the operation would say
    // nothing then.
    ASSERT_EQ(model->phase(), row.from);

    row.operation(*model);
    EXPECT_EQ(model->phase(), row.to);

    // Held work ends before the model goes.
    for (const FakeGate &gate :
         { fixture.services.auth->registerGate, fixture.services.capture->stopGate }) {
        // Either gate may be empty, as only the setups for starting and stopping close one.
        if (gate)
            gate->open();
    }
}

using P = SessionPhase;

// The phase is read straight after the operation, with gates still closed. A stop during starting
// therefore ends in completed while the registration is still held: the stop does not wait for it.
// The table does not list every pair; for finalizing it has the start and the stop only.
INSTANTIATE_TEST_SUITE_P(
    Session, PhaseOperationTest,
    testing::Values(
        PhaseOperationRow { "idle listen control prepares and starts", P::idle, toggle,
                            P::listening },
        PhaseOperationRow { "idle start runs", P::idle, start, P::listening },
        PhaseOperationRow { "idle pause does nothing", P::idle, pause, P::idle },
        PhaseOperationRow { "idle resume does nothing", P::idle, resume, P::idle },
        PhaseOperationRow { "idle stop does nothing", P::idle, stop, P::idle },
        PhaseOperationRow { "starting listen control pauses", P::starting, toggle, P::paused },
        PhaseOperationRow { "starting start is refused", P::starting, start, P::starting },
        PhaseOperationRow { "starting pause pauses", P::starting, pause, P::paused },
        PhaseOperationRow { "starting resume does nothing", P::starting, resume, P::starting },
        PhaseOperationRow { "starting stop finalises", P::starting, stop, P::completed },
        PhaseOperationRow { "listening listen control pauses", P::listening, toggle, P::paused },
        PhaseOperationRow { "listening start is refused", P::listening, start, P::listening },
        PhaseOperationRow { "listening pause pauses", P::listening, pause, P::paused },
        PhaseOperationRow { "listening resume does nothing", P::listening, resume, P::listening },
        PhaseOperationRow { "listening stop finalises", P::listening, stop, P::completed },
        PhaseOperationRow { "paused listen control resumes", P::paused, toggle, P::listening },
        PhaseOperationRow { "paused start is refused", P::paused, start, P::paused },
        PhaseOperationRow { "paused pause does nothing more", P::paused, pause, P::paused },
        PhaseOperationRow { "paused resume resumes", P::paused, resume, P::listening },
        PhaseOperationRow { "paused stop finalises", P::paused, stop, P::completed },
        PhaseOperationRow { "stopping listen control does nothing", P::stopping, toggle,
                            P::stopping },
        PhaseOperationRow { "stopping start is refused", P::stopping, start, P::stopping },
        PhaseOperationRow { "stopping pause does nothing", P::stopping, pause, P::stopping },
        PhaseOperationRow { "stopping resume does nothing", P::stopping, resume, P::stopping },
        PhaseOperationRow { "stopping second stop does nothing", P::stopping, stop, P::stopping },
        PhaseOperationRow { "finalizing start is refused", P::finalizing, start, P::finalizing },
        PhaseOperationRow { "finalizing stop does nothing", P::finalizing, stop, P::finalizing },
        PhaseOperationRow { "completed listen control starts anew", P::completed, toggle,
                            P::listening },
        PhaseOperationRow { "completed start runs", P::completed, start, P::listening },
        PhaseOperationRow { "completed pause does nothing", P::completed, pause, P::completed },
        PhaseOperationRow { "completed stop does nothing", P::completed, stop, P::completed },
        PhaseOperationRow { "failed start runs", P::failed, start, P::listening },
        PhaseOperationRow { "failed resume does nothing", P::failed, resume, P::failed },
        PhaseOperationRow { "failed stop does nothing", P::failed, stop, P::failed }),
    CaseName());

struct StartCheckRow {
    std::string name;
    std::function<void(SessionFixture &, SessionModel &)> prepare;
    // Empty together with the idle phase means a silent refusal, as in the rows for the account
    // switch and the missing setup consent.
    std::optional<QString> error;
    SessionPhase phase;
    // Tells whether the session has a current record afterwards. A refused start must not leave
    // one behind.
    bool recordMade;
};

class StartCheckTest : public testing::TestWithParam<StartCheckRow> { };

// The order shows in the two rows with a missing screen source. Both set the same failure, yet
// without the acknowledgement the acknowledgement message comes, so that check must run before the
// source is asked for.
TEST_P(StartCheckTest, RefusesOrStartsInTheCheckedOrder)
{
    const StartCheckRow &row = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    row.prepare(fixture, *model);
    model->start();
    EXPECT_EQ(model->error(), row.error);
    EXPECT_EQ(model->phase(), row.phase);
    EXPECT_EQ(model->current().has_value(), row.recordMade);
}

const QString signInMessage = QStringLiteral(
    "Sign in with a configured real account for live transcription. Source check works locally.");
const QString acknowledgeMessage
    = QStringLiteral("Acknowledge permission expectations and select a source before starting.");

INSTANTIATE_TEST_SUITE_P(
    Session, StartCheckTest,
    testing::Values(
        StartCheckRow { "live start with everything ready listens", [](auto &, auto &) {},
                        std::nullopt, SessionPhase::listening, true },
        StartCheckRow {
            "synthetic account is refused with the sign in message",
            [](SessionFixture &f, SessionModel &) { f.services.auth->realAccount = false; },
            signInMessage, SessionPhase::idle, false },
        StartCheckRow { "source check needs no account",
                        [](SessionFixture &f, SessionModel &m) {
                            f.services.auth->realAccount = false;
                            m.setMode(QStringLiteral("capture-check"));
                        },
                        std::nullopt, SessionPhase::listening, true },
        StartCheckRow { "missing screen source without acknowledgement shows the acknowledgement",
                        [](SessionFixture &f, SessionModel &m) {
                            m.setAcknowledged(false);
                            f.services.screen->filterFailure
                                = ServiceFailure::withMessage(QStringLiteral(
                                    "Choose an app, window, or display before using this source."));
                        },
                        acknowledgeMessage, SessionPhase::idle, false },
        StartCheckRow {
            "missing screen source with acknowledgement shows its own message",
            [](SessionFixture &f, SessionModel &) {
                f.services.screen->filterFailure = ServiceFailure::withMessage(
                    QStringLiteral("Choose an app, window, or display before using this source."));
            },
            QStringLiteral("Choose an app, window, or display before using this source."),
            SessionPhase::idle, false },
        StartCheckRow { "no sources with acknowledgement shows the generic description",
                        [](SessionFixture &, SessionModel &m) {
                            // With both sources off and the acknowledgement in place, the start
                            // gets as far as the check of the sources itself, whose error has no
                            // wording of its own.
                            m.setMicrophone(false);
                            m.setSystemAudio(false);
                        },
                        QStringLiteral("The operation could not be completed (noSources)."),
                        SessionPhase::idle, false },
        StartCheckRow { "account switch refuses silently",
                        [](SessionFixture &, SessionModel &m) { m.account().beginAccountSwitch(); },
                        std::nullopt, SessionPhase::idle, false },
        StartCheckRow { "audio not ready is refused with the setup shown",
                        [](SessionFixture &, SessionModel &m) { m.setSetupConsent(false); },
                        std::nullopt, SessionPhase::idle, false }),
    CaseName());

TEST(SessionStart, PracticeHandsOverWithoutAnyCheck)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("practice"));
    // Consent and account are both taken away, which would stop a live start. The practice session
    // must be handed over all the same, as the one recorded call, and this model's own phase stays
    // idle.
    model->setSetupConsent(false);
    fixture.services.auth->realAccount = false;
    model->start(true);
    EXPECT_EQ(model->calls, std::vector<QString> { QStringLiteral("practice") });
    EXPECT_EQ(model->phase(), SessionPhase::idle);
}

TEST(SessionStart, NewRecordIsInterruptedAndSavedWithTheProfileRoleOrTheDefaultTitle)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    ASSERT_TRUE(model->current());
    EXPECT_TRUE(model->current()->interrupted);
    EXPECT_EQ(model->current()->title, QStringLiteral("Interview source check"));
    EXPECT_EQ(model->current()->mode, QStringLiteral("live"));
    ASSERT_FALSE(fixture.services.store->saved.empty());
    EXPECT_EQ(fixture.services.store->saved.front().id, model->current()->id);
    // The first save already carries the flag, and the stop is what clears it. A record whose
    // session does not reach its stop thus stays marked as interrupted in the store.
    EXPECT_TRUE(fixture.services.store->saved.front().interrupted);
    EXPECT_EQ(
        model->notice(),
        QStringLiteral("Selected audio is sent for cloud transcription. Raw audio is not saved."));
    EXPECT_EQ(fixture.services.auth->registered, std::vector<QUuid> { model->current()->id });

    model->stop();
    CandidateProfile profile;
    profile.role = QStringLiteral("Staff engineer");
    // The title is chosen when the record is made, so the role has to be set before the second
    // start. The first session had no role to use and got the default title.
    model->setProfile(profile);
    model->start();
    EXPECT_EQ(model->current()->title, QStringLiteral("Staff engineer"));
}

TEST(SessionStart, SourceCheckCapturesWithoutBackend)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    model->start();
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    // No registration and no speech connection, yet capture and ticker run as they do in a live
    // session.
    EXPECT_TRUE(fixture.services.auth->registered.empty());
    EXPECT_TRUE(fixture.services.lives.empty());
    ASSERT_EQ(fixture.services.capture->starts.size(), 1u);
    // A plain start captures the source chosen earlier. The listen control takes the display
    // instead, as its own test further down shows.
    EXPECT_EQ(fixture.services.capture->starts[0].filter, QStringLiteral("chosen"));
    EXPECT_TRUE(model->liveSession().tickerRunning());
    EXPECT_EQ(model->notice(),
              QStringLiteral("Source check: real capture, local meters only. Audio is "
                             "discarded; no transcription or upload."));
}

TEST(SessionStart, EachSessionGetsItsOwnAutomaticChecksFromItsStart)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    AutomaticHelpPolicy &policy = model->assistance().automaticPolicy();
    // Claims made before the start, as an earlier session would leave them. The count has to be
    // back at 0 afterwards.
    for (int claimed = 0; claimed < 10; ++claimed)
        policy.claim(TranscriptSegment(), 0);
    // Activity from before the start. The clock then moves on by five, so a value left over would
    // differ from the uptime compared at the end.
    model->assistance().conversationActive(1);
    fixture.clock.advance(5);

    model->start();
    // Asked for again through the assistance rather than through the reference above, so the check
    // also holds if the start puts a new policy in place.
    EXPECT_EQ(model->assistance().automaticPolicy().checks(), 0);
    // The conversation counts as active from the start: no check before a
    // pause after it.
    EXPECT_DOUBLE_EQ(model->assistance().lastConversationActivity(), fixture.clock.uptime());
}

TEST(SessionStop, DrainsTheConnectionMergesTheLateFinalSegmentAndSavesTheSealedRecord)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.clock.advance(3);
    // The stop now takes 11 seconds of fixture time, and the final segment below arrives in the
    // course of it, after the user has already stopped.
    fixture.live(0).drainSeconds = 11;
    fixture.live(0).eventsOnStop
        = { transcriptEvent(QStringLiteral("Thank you, that is all."), true) };

    model->stop();
    // The clock has not moved since the stop, so this is the state during the drain: delivery of
    // audio has ended, the answer is cancelled and the screen source is cleared before the last
    // words are in.
    EXPECT_EQ(model->phase(), SessionPhase::finalizing);
    EXPECT_EQ(fixture.services.capture->deliveryStops, 1);
    EXPECT_EQ(model->count(QStringLiteral("cancelAnswer")), 1);
    EXPECT_EQ(fixture.services.screen->clears, 1);

    fixture.clock.advance(11);
    EXPECT_EQ(model->phase(), SessionPhase::completed);
    ASSERT_FALSE(fixture.services.store->saved.empty());
    const SessionRecord &sealed = fixture.services.store->saved.back();
    EXPECT_FALSE(sealed.interrupted);
    // The clock stood at 3 seconds into the session when it was stopped. The 11 seconds of
    // draining are not counted, or this would be 14.
    EXPECT_DOUBLE_EQ(sealed.duration, 3);
    ASSERT_EQ(sealed.transcript.finals().size(), 1);
    EXPECT_EQ(sealed.transcript.finals()[0].text, QStringLiteral("Thank you, that is all."));
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, sealed.id);
    EXPECT_EQ(model->notice(),
              QStringLiteral("Transcript saved. You can generate notes from the library."));
    EXPECT_EQ(fixture.live(0).stops, 1);
    EXPECT_FALSE(model->liveSession().live());
}

TEST(SessionStop, EmptyTranscriptIsStillSavedAndListedFirstOnce)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    model->start();
    const QUuid id = model->current()->id;
    // Puts a different record first and this session's own second. The stop has to move its record
    // to the front and replace the old entry, so the list still holds two records and not three.
    model->setRecords({ SessionRecord(), *model->current() });
    model->stop();
    EXPECT_EQ(model->notice(),
              QStringLiteral("No speech transcribed. Your session contains no retained audio."));
    ASSERT_EQ(model->records().size(), 2);
    EXPECT_EQ(model->records()[0].id, id);
    EXPECT_NE(model->records()[1].id, id);
    EXPECT_EQ(fixture.savesOf(id), 2u); // at the start and at the stop
}

TEST(SessionStop, FailedSaveKeepsTheErrorAndTheRecordButClaimsNoSave)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.live(0).event(transcriptEvent(QStringLiteral("Tell me about yourself."), true));
    // Set after the start has saved and the final has been appended, so the save made by the stop
    // is the one that fails.
    fixture.services.store->failure = QStringLiteral("The disk is full.");
    model->stop();
    EXPECT_EQ(model->phase(), SessionPhase::completed);
    EXPECT_EQ(model->error(), QStringLiteral("The disk is full."));
    EXPECT_NE(model->notice(),
              QStringLiteral("Transcript saved. You can generate notes from the library."));
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, model->current()->id);
}

TEST(SessionStop, RecordFinishedBeforeTheStoreOpensIsSavedWhenItOpens)
{
    SessionFixture fixture;
    // With false the session is handed over before its store has opened, as the null store below
    // shows. The finished record has to be held in memory until settling lets the store open.
    auto model = fixture.makeSession(QStringLiteral("capture-check"), false);
    model->start();
    model->stop();
    EXPECT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->notice(),
              QStringLiteral("No speech transcribed. Your session contains no retained audio."));
    ASSERT_EQ(fixture.services.store, nullptr);

    SessionFixture::settle();
    ASSERT_NE(fixture.services.store, nullptr);
    ASSERT_EQ(fixture.services.store->saved.size(), 1u);
    EXPECT_EQ(fixture.services.store->saved[0].id, model->current()->id);
    // The stop came before the store, so the first and only write is already the sealed record.
    EXPECT_FALSE(fixture.services.store->saved[0].interrupted);
}

TEST(SessionStop, RecordKeptForOneAccountIsNotSavedIntoAnothersStore)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"), false);
    model->start();
    model->stop();
    // The account changes between the end of the session and the opening of the store, so the
    // store that opens next belongs to someone else. The record must be matched against its own
    // owner before it is written.
    fixture.services.auth->owner = QStringLiteral("http://127.0.0.1:1:someone-else");
    SessionFixture::settle();
    ASSERT_NE(fixture.services.store, nullptr);
    EXPECT_EQ(fixture.services.store->owner, QStringLiteral("http://127.0.0.1:1:someone-else"));
    EXPECT_TRUE(fixture.services.store->saved.empty());
    // The other account's library lists only its own records; this one stays
    // kept for the account it belongs to.
    EXPECT_TRUE(model->records().isEmpty());
    EXPECT_EQ(model->recordSaving().pendingRecordCount(), 1);
}

// A store that failed to open at launch is tried again when a session
// starts and when it ends; the end of the session says what became of its
// transcript.
struct StoreRetryRow {
    std::string name;
    // Set before the start and before the stop.
    std::function<void(SessionFixture &)> beforeStart;
    // Runs after the final segment and just before the stop, so it decides how the attempt made by
    // the stop turns out.
    std::function<void(SessionFixture &)> beforeStop;
    QString notice;
    // Whether the sealed record has reached the store once everything settled.
    bool saved;
};

class StoreRetryTest : public testing::TestWithParam<StoreRetryRow> { };

TEST_P(StoreRetryTest, SavesTheRecordOrSaysItWasNotSaved)
{
    const StoreRetryRow &row = GetParam();
    SessionFixture fixture;
    // Set before the session is made, so the opening at launch fails. The hooks of the row decide
    // whether a later attempt does better.
    fixture.services.storeFailure = QStringLiteral("The keyring is locked.");
    auto model = fixture.makeSession();
    ASSERT_EQ(model->error(),
              QStringLiteral("Local storage could not be opened. The keyring is locked."));
    ASSERT_EQ(fixture.services.store, nullptr);

    row.beforeStart(fixture);
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    const QUuid id = model->current()->id;
    fixture.live(0).event(transcriptEvent(QStringLiteral("Tell me about yourself."), true));
    row.beforeStop(fixture);
    model->stop();
    ASSERT_EQ(model->phase(), SessionPhase::completed);
    EXPECT_EQ(model->notice(), row.notice);
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, id);

    // Opened after the notice has been checked. In the row with the slow store this is the moment
    // the store comes up and takes the waiting record.
    if (fixture.services.storeGate)
        fixture.services.storeGate->open();
    SessionFixture::settle();
    const bool saved = fixture.services.store
        && std::ranges::any_of(fixture.services.store->saved, [&](const SessionRecord &record) {
                           // The id alone would not prove it: where the store opened at the start,
                           // a record with the same id may have been saved then, still marked as
                           // interrupted and without the final.
                           return record.id == id && !record.interrupted
                               && record.transcript.finals().size() == 1;
                       });
    EXPECT_EQ(saved, row.saved);
    // What was not saved is still kept for its account, never dropped.
    EXPECT_EQ(model->recordSaving().pendingRecordCount(), row.saved ? 0 : 1);
}

// What the stop can say of a live transcript in these rows: it was written, the store is still
// opening and will take it, or the store could not be opened.
const QString savedNotice
    = QStringLiteral("Transcript saved. You can generate notes from the library.");
const QString pendingNotice
    = QStringLiteral("Local storage is not open yet. The transcript will be saved when it opens.");
const QString unsavedNotice
    = QStringLiteral("Local storage could not be opened, so the transcript was not saved.");

const std::function<void(SessionFixture &)> storeHeals
    = [](SessionFixture &f) { f.services.storeFailure.reset(); };
// The failure is gone, but the opening hangs on the gate. At the stop the store is then neither
// open nor failed, which is the case for the pending notice.
const std::function<void(SessionFixture &)> storeHealsSlowly = [](SessionFixture &f) {
    f.services.storeFailure.reset();
    f.services.storeGate = closedGate();
};
const std::function<void(SessionFixture &)> nothing = [](SessionFixture &) {};

// In the second row the attempt at the start fails like the one at launch, and the one at the stop
// succeeds. In the last row all three fail, and the record remains pending.
INSTANTIATE_TEST_SUITE_P(
    Session, StoreRetryTest,
    testing::Values(StoreRetryRow { "store opened again at the start takes the record", storeHeals,
                                    nothing, savedNotice, true },
                    StoreRetryRow { "store opened again at the stop takes the record", nothing,
                                    storeHeals, savedNotice, true },
                    StoreRetryRow {
                        "store still opening at the stop saves the record once it opens", nothing,
                        storeHealsSlowly, pendingNotice, true },
                    StoreRetryRow { "store that cannot be opened says the transcript was not saved",
                                    nothing, nothing, unsavedNotice, false }),
    CaseName());

TEST(SessionStop, RecordSavedOnceTheStoreOpensAgainTakesBackTheNoticeThatItWasNotSaved)
{
    SessionFixture fixture;
    fixture.services.storeFailure = QStringLiteral("The keyring is locked.");
    auto model = fixture.makeSession();
    model->start();
    fixture.live(0).event(transcriptEvent(QStringLiteral("Tell me about yourself."), true));
    model->stop();
    ASSERT_EQ(model->notice(), unsavedNotice);

    fixture.services.storeFailure.reset();
    // No session starts or stops here; the store is opened again by itself. The waiting record is
    // written while things settle, and the notice that it was not saved is then no longer true.
    model->account().reopenStore();
    SessionFixture::settle();
    ASSERT_EQ(model->recordSaving().pendingRecordCount(), 0);
    EXPECT_FALSE(model->notice());
}

TEST(SessionStop, StoreThatCannotBeOpenedIsTriedAtTheStartAndTheStopWithTheFailureShown)
{
    SessionFixture fixture;
    fixture.services.storeFailure = QStringLiteral("The keyring is locked.");
    auto model = fixture.makeSession();
    // Cleared before the start and again before the stop, so that the message found after each
    // step comes from the attempt made in that step.
    model->setError(std::nullopt);
    model->start();
    // One opening at launch and one at the start make 2; the attempt at the stop makes it 3.
    EXPECT_EQ(fixture.services.storesOpened.size(), 2u);
    EXPECT_EQ(model->error(),
              QStringLiteral("Local storage could not be opened. The keyring is locked."));
    model->setError(std::nullopt);
    model->stop();
    EXPECT_EQ(fixture.services.storesOpened.size(), 3u);
    EXPECT_EQ(model->error(),
              QStringLiteral("Local storage could not be opened. The keyring is locked."));
}

TEST(SessionPauseResume, PauseKeepsThePausedConnectionAndResumeReusesIt)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    const std::size_t savesBefore = fixture.services.store->saved.size();
    model->pause();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(fixture.live(0).pauses, 1);
    EXPECT_FALSE(fixture.services.capture->running);
    // Pausing writes the whole record once, so the transcript up to here does not rest on the
    // journal alone.
    EXPECT_EQ(fixture.services.store->saved.size(), savesBefore + 1);
    EXPECT_FALSE(model->liveSession().tickerRunning());

    model->resume();
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_EQ(fixture.live(0).resumes, 1);
    // Still the one connection: it was paused and taken up again, not replaced.
    EXPECT_EQ(fixture.services.lives.size(), 1u);
    EXPECT_TRUE(fixture.services.capture->running);
    EXPECT_TRUE(model->liveSession().tickerRunning());
}

TEST(SessionPauseResume, ResumeWaitsForTheLastCaptureShutdown)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    // Holds the capture shutdown that the pause begins, so that the resume arrives while the old
    // capture is still closing.
    fixture.services.capture->stopGate = closedGate();
    model->pause();
    model->resume();
    EXPECT_EQ(model->phase(), SessionPhase::starting);
    // The resume is under way but has touched neither the connection nor the capture: the one
    // start counted below is that of the session itself. Both follow when the gate opens.
    EXPECT_EQ(fixture.live(0).resumes, 0);
    EXPECT_EQ(fixture.services.capture->starts.size(), 1u);

    fixture.services.capture->stopGate->open();
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_EQ(fixture.live(0).resumes, 1);
    EXPECT_EQ(fixture.services.capture->starts.size(), 2u);
}

TEST(SessionPauseResume, ConnectionThatCannotResumeIsReplacedForTheSameRecord)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->pause();
    // Set while paused, so the old connection refuses when the resume tries to reuse it. It must
    // then be stopped and a second one made, without the session failing.
    fixture.live(0).resumeFailure = ServiceFailure::withMessage(
        QStringLiteral("Speech connection closed. Reconnect to continue."));
    model->resume();
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    ASSERT_EQ(fixture.services.lives.size(), 2u);
    EXPECT_EQ(fixture.live(0).stops, 1);
    EXPECT_EQ(model->liveSession().live(), fixture.services.lives[1]);
    // The ticket for the new connection is asked for under the id of the current record, so the
    // session goes on in the same record.
    EXPECT_EQ(fixture.services.auth->ticketRequests.back(), model->current()->id);
}

TEST(SessionPauseResume, FailedResumeFailsTheSessionAndClosesItsConnection)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->pause();
    // Set after the first start has succeeded, so the refusal meets the resume. The connection had
    // been kept through the pause and has to be closed when capture cannot come back.
    fixture.services.capture->startFailure = ServiceFailure::withMessage(
        QStringLiteral("The selected source is no longer available. Choose it again."));
    model->resume();
    EXPECT_EQ(model->phase(), SessionPhase::failed);
    EXPECT_EQ(model->error(),
              QStringLiteral("The selected source is no longer available. Choose it again."));
    EXPECT_EQ(fixture.live(0).stops, 1);
    EXPECT_FALSE(model->liveSession().live());
}

TEST(SessionPauseResume, StopDuringStartAbandonsTheStartAndStillListsTheRecord)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.capture->startGate = closedGate();
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::starting);
    model->stop();
    // The stop completes while the start is still held at its gate; it does not wait for the
    // capture to come up.
    EXPECT_EQ(model->phase(), SessionPhase::completed);
    // The abandoned start now wakes up. It must see that its session is over: the phase stays
    // completed, no error is shown, and the capture is not left running.
    fixture.services.capture->startGate->open();
    EXPECT_EQ(model->phase(), SessionPhase::completed);
    EXPECT_FALSE(fixture.services.capture->running);
    EXPECT_FALSE(model->error());
    EXPECT_EQ(model->records().size(), 1);
}

TEST(SessionListenControl, SecondPressAbandonsThePreparation)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    // Holds the loading of the sources, the step during which the control counts as preparing and
    // a second press can still call it off.
    fixture.services.screen->loadGate = closedGate();
    model->toggleListening();
    EXPECT_TRUE(model->preparingListening());
    model->toggleListening();
    EXPECT_FALSE(model->preparingListening());
    fixture.services.screen->loadGate->open();
    EXPECT_EQ(model->phase(), SessionPhase::idle);
    // The mode turns to live only when the preparation succeeds, so an abandoned one leaves the
    // earlier mode in place.
    EXPECT_EQ(model->mode(), QStringLiteral("capture-check"));
}

TEST(SessionListenControl, SuccessfulPreparationStartsLiveWithTheDisplayAudio)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    // Acknowledgement and system audio are both off beforehand, so finding them on afterwards
    // shows that the preparation turned them on.
    model->setAcknowledged(false);
    model->setSystemAudio(false);
    model->toggleListening();
    EXPECT_EQ(model->mode(), QStringLiteral("live"));
    EXPECT_TRUE(model->acknowledged());
    EXPECT_TRUE(model->systemAudio());
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    ASSERT_EQ(fixture.services.capture->starts.size(), 1u);
    EXPECT_EQ(fixture.services.capture->starts[0].filter, QStringLiteral("display"));
    // Using the listen control also counts as having dealt with the sources in the tutorial.
    EXPECT_TRUE(model->tutorialInteractions().contains(QStringLiteral("sources")));
}

TEST(SessionListenControl, WithoutRealAccountOpensTheAccountPage)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.auth->realAccount = false;
    model->toggleListening();
    EXPECT_EQ(model->error(), QStringLiteral("Sign in once in Account before listening."));
    // The refusal leads the user to the place where it can be put right, while the session itself
    // has not begun and stays idle.
    EXPECT_EQ(model->page(), QStringLiteral("account"));
    EXPECT_EQ(model->phase(), SessionPhase::idle);
}

// Right after launch the stored sign-in may still be loading from the
// keyring: a start asked meanwhile, from the listen control or from the main
// window's Start, waits for it, then starts, or asks for a sign-in only when
// none was stored.
TEST(SessionListenControl, AStartAskedWhileTheStoredSignInLoadsWaitsForIt)
{
    struct Ask {
        const char *name;
        const char *mode;
        std::function<void(SessionModel &)> ask;
        const char *signInFirst;
        // Null where the refusal leaves the user on the page they were on.
        const char *pageThen;
    };
    const std::array asks {
        Ask { "the listen control", "capture-check", toggle,
              "Sign in once in Account before listening.", "account" },
        Ask { "Start", "live", start,
              "Sign in with a configured real account for live transcription. Source check "
              "works locally.",
              nullptr },
    };
    // Two ways to ask, each with and without a stored sign-in, give four runs. A new fixture for
    // each keeps the gate and the account of one run out of the next.
    for (const Ask &ask : asks)
        for (const bool stored : { true, false }) {
            SCOPED_TRACE(std::string(ask.name) + (stored ? ", a sign-in stored" : ", none stored"));
            SessionFixture fixture;
            auto model = fixture.makeSession(QString::fromLatin1(ask.mode));
            FakeAuth &auth = *fixture.services.auth;
            // No real account while the gate is closed is how it looks before the keyring has
            // answered. A refusal based on this state would come too early, so no error, page
            // change or new phase may show yet.
            auth.realAccount = false;
            auth.credentialsGate = closedGate();
            const QString page = model->page();
            ask.ask(*model);
            EXPECT_EQ(model->error(), std::nullopt);
            EXPECT_EQ(model->page(), page);
            EXPECT_EQ(model->phase(), SessionPhase::idle);
            EXPECT_TRUE(model->preparingListening()) << "the click showed nothing";

            // What the keyring will answer has to be set before the gate opens, since the waiting
            // start goes on as soon as it does.
            auth.realAccount = stored;
            auth.credentialsGate->open();
            EXPECT_FALSE(model->preparingListening());
            if (stored) {
                EXPECT_EQ(model->error(), std::nullopt);
                // Holds for the listen control too, although its run began in capture-check: the
                // wait does not lose the change of mode.
                EXPECT_EQ(model->mode(), QStringLiteral("live"));
                EXPECT_EQ(model->phase(), SessionPhase::listening);
            } else {
                EXPECT_EQ(model->error(), QString::fromUtf8(ask.signInFirst));
                EXPECT_EQ(model->page(), ask.pageThen ? QString::fromLatin1(ask.pageThen) : page);
                EXPECT_EQ(model->phase(), SessionPhase::idle);
            }
        }
}

// A second click while the start waits for the stored sign-in calls the
// start off: nothing starts when the keyring answers.
TEST(SessionListenControl, ASecondClickWhileTheStoredSignInLoadsCallsTheStartOff)
{
    struct Clicks {
        const char *name;
        std::function<void(SessionModel &)> first;
        std::function<void(SessionModel &)> second;
    };
    const std::function<void(SessionModel &)> pause = [](SessionModel &m) { m.pause(); };
    const std::function<void(SessionModel &)> stop = [](SessionModel &m) { m.stop(); };
    // Start and the listen control call each other off as well as themselves, and Pause and Stop
    // do the same although the phase is still idle and there is no session to pause or stop.
    const std::array clicks {
        Clicks { "the listen control twice", toggle, toggle },
        Clicks { "Start twice", start, start },
        Clicks { "Start, then the listen control", start, toggle },
        Clicks { "the listen control, then Start", toggle, start },
        Clicks { "Start, then Pause", start, pause },
        Clicks { "Start, then Stop", start, stop },
    };
    for (const Clicks &each : clicks) {
        SCOPED_TRACE(each.name);
        SessionFixture fixture;
        auto model = fixture.makeSession(QStringLiteral("live"));
        FakeAuth &auth = *fixture.services.auth;
        // The first click must find the sign-in still loading; otherwise it would go on to
        // listening and leave nothing to call off.
        auth.credentialsGate = closedGate();
        each.first(*model);
        ASSERT_TRUE(model->preparingListening());
        each.second(*model);
        EXPECT_FALSE(model->preparingListening());

        // The answer comes after the start was called off. The empty list of capture starts below
        // shows that the late answer did not set it going again.
        auth.credentialsGate->open();
        EXPECT_FALSE(model->preparingListening());
        EXPECT_EQ(model->phase(), SessionPhase::idle);
        EXPECT_EQ(model->error(), std::nullopt);
        EXPECT_TRUE(fixture.services.capture->starts.empty());

        // Called off, not broken: the next click starts.
        each.first(*model);
        // The gate is open by now, so this click does not wait and reaches listening within the
        // call.
        EXPECT_EQ(model->phase(), SessionPhase::listening);
    }
}

} // namespace

namespace {

// The row gets as far as leaving work unfinished; the test then destroys the model and calls what
// the row returned.
struct DestroyedCase {
    const char *name;
    // Leaves background work of the model waiting; returns what lets it go on.
    std::function<std::function<void()>(SessionFixture &, SessionModel &)> suspend;
};

class ModelDestroyed : public ::testing::TestWithParam<DestroyedCase> { };

// The closure holds its own copy of the gate handle, so it opens the gate it was given even if the
// fixture's field is replaced later.
std::function<void()> finishing(const FakeGate &gate)
{
    return [gate] { gate->open(); };
}

} // namespace

// There are no expectations. The test passes if work that wakes after the model is gone ends
// without touching it, and a crash or a sanitizer report is how it fails.
TEST_P(ModelDestroyed, whileItsWorkWaitsEndsQuietly)
{
    SessionFixture fixture;
    // Closed before the model is made, so every row begins with the opening of the store held back
    // and opens this gate itself when it needs the store.
    fixture.services.storeGate = closedGate();
    auto model = fixture.makeSession(QStringLiteral("live"), false);
    auto release = GetParam().suspend(fixture, *model);
    // The order is the point of the test: first the model goes, then the held work is let on, and
    // then 60 seconds of fixture time and a settle give timers and queued steps the chance to run.
    model.reset();
    release();
    fixture.clock.advance(60);
    SessionFixture::settle();
}

INSTANTIATE_TEST_SUITE_P(
    Lifetime, ModelDestroyed,
    testing::Values(
        DestroyedCase { "the_store_opens",
                        [](SessionFixture &fixture, SessionModel &) {
                            // Lets the opening get as far as its gate, so that it is really
                            // waiting there when the model is destroyed.
                            SessionFixture::settle();
                            return finishing(fixture.services.storeGate);
                        } },
        DestroyedCase { "answer_now_waits",
                        [](SessionFixture &fixture, SessionModel &model) {
                            SessionFixture::settle();
                            fixture.services.storeGate->open();
                            model.start();
                            model.pause();
                            // The qualified name calls the version in AppModel itself, even where
                            // the class of the model overrides it.
                            model.AppModel::answerNow();
                            // There is no gate to open in this row. The work that is left can be
                            // woken by the clock, which the test advances after the model is gone.
                            return std::function<void()>([] {});
                        } },
        DestroyedCase { "an_account_switch_reopens_the_store",
                        [](SessionFixture &fixture, SessionModel &model) {
                            SessionFixture::settle();
                            fixture.services.storeGate->open();
                            // The first store has opened through the old gate. A new closed one
                            // has to be in place before the account changes, so that the second
                            // opening is the one that waits.
                            fixture.services.storeGate = closedGate();
                            (void)model;
                            fixture.services.auth->onAccountChange(std::nullopt);
                            // Gives the account switch the time to reach the opening of the new
                            // store before the model is destroyed.
                            fixture.clock.advance(1);
                            return finishing(fixture.services.storeGate);
                        } },
        DestroyedCase { "a_live_connection_attempt_waits",
                        [](SessionFixture &fixture, SessionModel &model) {
                            SessionFixture::settle();
                            fixture.services.storeGate->open();
                            // One refused connection leaves the start unfinished without a gate,
                            // and the clock moved by the test is what would set off anything still
                            // due.
                            fixture.services.connectFailures
                                = { ServiceFailure::withMessage(QStringLiteral("refused")) };
                            model.start();
                            return std::function<void()>([] {});
                        } },
        DestroyedCase { "a_notes_request_is_in_flight",
                        [](SessionFixture &fixture, SessionModel &model) {
                            SessionFixture::settle();
                            fixture.services.storeGate->open();
                            // Closed after the store is open and before the notes are asked for,
                            // so it is the request for the notes that hangs.
                            fixture.services.auth->requestGate = closedGate();
                            SessionRecord record(QStringLiteral("Interview"),
                                                 QStringLiteral("live"),
                                                 QDateTime::currentDateTimeUtc());
                            (void)record.transcript.merge(
                                *transcriptEvent(QStringLiteral("Why this team?"), true).segment);
                            // The record holds one final segment, merged by hand above, so there
                            // is a transcript to make notes from without running a session first.
                            model.generateNotes(record);
                            return finishing(fixture.services.auth->requestGate);
                        } }),
    CaseName());

TEST(SessionStop, RecordOfASessionStoppingAcrossAnAccountChangeGoesToNoOtherAccount)
{
    using Owner = std::optional<QString>;
    // The owner during the session and the owner after the change. An empty owner means nobody is
    // signed in, and the store for that case is named local-device.
    const std::vector<std::pair<Owner, Owner>> switches {
        { QStringLiteral("http://x:first"), std::nullopt }, // sign-out
        { std::nullopt, QStringLiteral("http://x:first") }, // sign-in
        { QStringLiteral("http://x:first"), QStringLiteral("http://x:other") },
    };
    for (const auto &[first, next] : switches) {
        SessionFixture fixture;
        fixture.services.accountOwner = first;
        auto model = fixture.makeSession();
        model->start();
        fixture.live(0).event(transcriptEvent(QStringLiteral("Tell me about yourself."), true));
        // Keeps the stop in its drain for 11 seconds, so that the account changes below while the
        // record is not yet sealed. The advance by 12 then goes past the end of the drain.
        fixture.live(0).drainSeconds = 11;
        model->stop();
        // The owner is changed before the change is announced, so whoever asks during the
        // announcement already gets the new one.
        fixture.services.auth->owner = next;
        fixture.services.auth->onAccountChange(next);
        fixture.clock.advance(12);
        SessionFixture::settle();
        const QString nextOwner = next.value_or(QStringLiteral("local-device"));
        ASSERT_EQ(fixture.services.store->owner, nextOwner);
        EXPECT_TRUE(fixture.services.store->saved.empty()) << nextOwner.toStdString();
        // Nothing is held back for later either. This differs from a record that was finished
        // before the owner changed, which stays pending for its account; here the notice tells the
        // user that the transcript was not saved.
        EXPECT_EQ(model->recordSaving().pendingRecordCount(), 0);
        EXPECT_EQ(model->notice(),
                  QStringLiteral("The account changed before the transcript was saved, so it "
                                 "was not saved."));
    }
}
