/*
 * Drives the tutorial's actions on a model built by GuideModel and checks what they leave in the
 * model, the stored preferences and the overlay. The constructor's flags choose preview, audio
 * readiness and a real account, in that order. The overlay is a recorder: shows gets one entry per
 * showing, true when it takes focus, and ordersOut counts hidings. Timed behaviour runs on the
 * fixture's clock, which the tests advance by hand, so no test waits in real time.
 */
#include "GuideModel.h"

#include "model/Preferences.h"

#include <gtest/gtest.h>

namespace {

// These texts are compared whole with what the model reports, so a change of wording in the model
// has to be made here too.
const QString replayRefused = QStringLiteral("Finish your session before replaying the guide.");
const QString examplesRefused
    = QStringLiteral("Examples are available outside live sessions and real accounts.");
const QString audioFirst = QStringLiteral("Complete the audio check before your interview.");

TEST(StartTutorial, reopensTheGuideAtTheWelcomeAndHidesThePanel)
{
    GuideModel guide(false, true);
    auto &model = *guide.model;
    guide.fixture.settings->setValue(Preferences::tutorialComplete, true);
    model.setTutorialVisible(false);
    model.setTutorialStep(6);
    model.insertTutorialInteraction(QStringLiteral("notes"));
    int libraryOpened = 0;
    model.openLibrary = [&] { ++libraryOpened; };
    // The panel starts out visible so that hiding it can be observed as one order out.
    guide.overlay->visible = true;

    model.startTutorial();

    EXPECT_TRUE(model.tutorialVisible());
    EXPECT_EQ(model.tutorialStep(), 0);
    EXPECT_TRUE(model.tutorialInteractions().isEmpty());
    EXPECT_EQ(guide.overlay->ordersOut, 1);
    EXPECT_FALSE(model.presentation().panelVisible());
    EXPECT_EQ(libraryOpened, 1);
    // Replaying keeps the guide marked as completed and puts only the stored step back to 0.
    EXPECT_TRUE(guide.fixture.settings->value(Preferences::tutorialComplete).toBool());
    EXPECT_EQ(guide.fixture.settings->value(Preferences::tutorialStep).toInt(), 0);
}

TEST(StartTutorial, duringAPausedSessionOnlyTellsWhy)
{
    GuideModel guide;
    auto &model = *guide.model;
    model.setTutorialVisible(false);
    model.setTutorialStep(4);
    model.setPhase(SessionPhase::paused);
    int libraryOpened = 0;
    model.openLibrary = [&] { ++libraryOpened; };

    model.startTutorial();

    EXPECT_EQ(model.notice(), replayRefused);
    // The library opens on a refusal as well as on a start; what a refusal leaves alone is the
    // guide's visibility, its step, the overlay and the session's phase.
    EXPECT_EQ(libraryOpened, 1);
    EXPECT_FALSE(model.tutorialVisible());
    EXPECT_EQ(model.tutorialStep(), 4);
    EXPECT_EQ(guide.overlay->ordersOut, 0);
    EXPECT_EQ(model.phase(), SessionPhase::paused);

    // The refusal's text is chosen when it is given, so a change of locale on the same model shows
    // in the next notice.
    model.setLocale(QStringLiteral("ar"));
    model.startTutorial();
    EXPECT_EQ(model.notice(), QStringLiteral("أنه الجلسة قبل إعادة الدليل."));
}

TEST(CompleteTutorial, closesTheGuideAndShowsThePanelWithoutFocus)
{
    GuideModel guide(false, true);
    auto &model = *guide.model;
    model.setTutorialStep(9);
    model.setOverlayDetails(QStringLiteral("sharing"));
    int closed = 0;
    model.closeWorkspace = [&] { ++closed; };

    model.completeTutorial();

    EXPECT_FALSE(model.tutorialVisible());
    EXPECT_TRUE(guide.fixture.settings->value(Preferences::tutorialComplete).toBool());
    EXPECT_TRUE(model.overlayDetails().isEmpty());
    EXPECT_EQ(guide.overlay->shows, std::vector<bool> { false });
    EXPECT_EQ(closed, 1);
}

TEST(CompleteTutorial, withAudioNotReadyReturnsToTheSetupStep)
{
    GuideModel guide(false, false);
    auto &model = *guide.model;
    model.setTutorialStep(5);
    int closed = 0;
    model.closeWorkspace = [&] { ++closed; };

    model.completeTutorial();

    EXPECT_TRUE(model.tutorialVisible());
    // Finishing from step 5 without ready audio goes back to step 1 with the permission setup
    // open. Nothing is stored as complete, the panel is not shown and the workspace stays open.
    EXPECT_EQ(model.tutorialStep(), 1);
    EXPECT_TRUE(model.permissionSetupVisible());
    EXPECT_EQ(model.listeningMessage(), audioFirst);
    EXPECT_FALSE(guide.fixture.settings->value(Preferences::tutorialComplete).toBool());
    EXPECT_TRUE(guide.overlay->shows.empty());
    EXPECT_EQ(closed, 0);
}

TEST(CompleteTutorial, inPreviewWritesNoPreference)
{
    GuideModel guide(true, true);
    guide.model->completeTutorial();
    EXPECT_FALSE(guide.model->tutorialVisible());
    // Asks whether the key exists at all, because reading its value could not tell a stored false
    // from nothing stored.
    EXPECT_FALSE(guide.fixture.settings->contains(Preferences::tutorialComplete));
}

TEST(Examples, areRefusedDuringSessionsAndWithRealAccounts)
{
    struct Case {
        const char *name;
        bool realAccount;
        SessionPhase phase;
        bool allowed;
    };
    for (const Case &c : std::vector<Case> {
             { "signed out, idle", false, SessionPhase::idle, true },
             { "after a session", false, SessionPhase::completed, true },
             { "during a session", false, SessionPhase::listening, false },
             { "real account", true, SessionPhase::idle, false },
         }) {
        GuideModel guide(true, false, c.realAccount);
        auto &model = *guide.model;
        model.setPhase(c.phase);
        // Counted before the calls, so the check holds whatever records the model starts with.
        const qsizetype records = model.records().size();

        // All three entry points run in a row on one model, so a refusal must hold for each: a
        // single one getting through would leave a record, an answer, an interaction or a shown
        // panel behind.
        model.showExample();
        model.exampleNotes();
        model.streamTutorialExample();

        EXPECT_EQ(model.error().has_value(), !c.allowed) << c.name;
        if (!c.allowed) {
            EXPECT_EQ(model.error(), examplesRefused) << c.name;
            EXPECT_EQ(model.records().size(), records) << c.name;
            EXPECT_TRUE(model.answer().isEmpty()) << c.name;
            EXPECT_FALSE(model.busy()) << c.name;
            EXPECT_TRUE(model.tutorialInteractions().isEmpty()) << c.name;
            EXPECT_TRUE(guide.overlay->shows.empty()) << c.name;
        }
    }
}

TEST(Examples, showExamplePutsTheExampleIntoThePanel)
{
    GuideModel guide;
    auto &model = *guide.model;
    model.showExample();
    ASSERT_TRUE(model.current().has_value());
    EXPECT_TRUE(model.current()->isExample);
    EXPECT_TRUE(model.answer().startsWith(QStringLiteral("EXAMPLE · Suggested structure\n\n")));
    EXPECT_TRUE(model.tutorialInteractions().contains(QStringLiteral("example")));
    EXPECT_EQ(guide.overlay->shows, std::vector<bool> { false });
}

TEST(Examples, exampleNotesTwiceGivesTwoRecordsNewestSelected)
{
    GuideModel guide;
    auto &model = *guide.model;
    const QList<SessionRecord> before = model.records();

    model.exampleNotes();
    // The first id has to be taken before the second call, which puts its own record at the front
    // and moves this one to index 1.
    const QUuid first = model.records().front().id;
    model.exampleNotes();

    const QList<SessionRecord> records = model.records();
    ASSERT_EQ(records.size(), before.size() + 2);
    EXPECT_NE(records[0].id, first);
    EXPECT_EQ(records[1].id, first);
    EXPECT_TRUE(records[0].isExample);
    EXPECT_EQ(model.selectedRecord(), records[0].id);
    EXPECT_EQ(model.page(), QStringLiteral("sessions"));
    EXPECT_TRUE(model.tutorialInteractions().contains(QStringLiteral("notes")));
}

TEST(StreamTutorialExample, typesEveryWordOnTheModelsClock)
{
    struct Case {
        const char *locale;
        int pieces;
        QString last;
    };
    for (const Case &c : std::vector<Case> {
             { "en", 44, QStringLiteral("measured it. ") },
             { "ar", 38, QStringLiteral("simplify the flow. ") },
         }) {
        GuideModel guide;
        auto &model = *guide.model;
        model.setLocale(QString::fromLatin1(c.locale));
        // There has to be an answer already for the run to move into the conversation; the typed
        // prompt is there to show that the run clears it.
        model.setAnswer(QStringLiteral("earlier answer"));
        model.setPrompt(QStringLiteral("typed"));

        model.streamTutorialExample();

        // The earlier answer moved into the conversation.
        ASSERT_EQ(model.overlayConversation().size(), 1) << c.locale;
        EXPECT_EQ(model.overlayConversation().front().answer(), QStringLiteral("earlier answer"));
        EXPECT_TRUE(model.tutorialDemo());
        EXPECT_TRUE(model.busy());
        EXPECT_TRUE(model.prompt().isEmpty());
        EXPECT_EQ(guide.overlay->shows, std::vector<bool> { false });
        // Each piece ends in one space, so counting spaces counts the pieces typed. The first is
        // there at once, before the clock moves.
        EXPECT_EQ(model.answer().count(u' '), 1) << c.locale;

        // Piece n appears 0.14 * (n - 1) s after the start. With 44 pieces the last is due at 6.02
        // s: at 6.01 s there are 43, at 6.03 s all 44. The run stays busy for one more interval,
        // until 6.16 s, which the final advance to 6.17 s passes.
        guide.fixture.clock.advance(0.14 * (c.pieces - 1) - 0.01);
        EXPECT_EQ(model.answer().count(u' '), c.pieces - 1) << c.locale;
        EXPECT_TRUE(model.busy()) << c.locale;
        guide.fixture.clock.advance(0.02);
        EXPECT_EQ(model.answer().count(u' '), c.pieces) << c.locale;
        EXPECT_TRUE(model.busy()) << c.locale << " waits after the last word";
        guide.fixture.clock.advance(0.14);
        EXPECT_FALSE(model.busy()) << c.locale;
        EXPECT_TRUE(model.answer().endsWith(c.last)) << c.locale;
    }
}

TEST(StreamTutorialExample, aNewRunCancelsTheOldOne)
{
    GuideModel guide;
    auto &model = *guide.model;
    model.streamTutorialExample();
    // At 0.3 s three pieces are typed, those due at 0, 0.14 and 0.28 s, so the run is cut off in
    // its middle.
    guide.fixture.clock.advance(0.3);
    model.setTutorialStep(1);
    model.beginTutorialStep();
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(model.answer().isEmpty());
    // Ten seconds is longer than a whole run, so a tick left over from the cancelled one would
    // have added words by now.
    guide.fixture.clock.advance(10);
    EXPECT_TRUE(model.answer().isEmpty());
    EXPECT_FALSE(model.busy());
}

TEST(BeginTutorialStep, preparesThePanelForTheStoredStep)
{
    struct Case {
        // Step 1 shows the panel with focus and clears the answer; steps 2 and 5 show it without
        // focus; steps 6 and 0 do not show it. Open overlay details are closed at each of them.
        qint64 step;
        std::vector<bool> shows;
    };
    for (const Case &c : std::vector<Case> {
             { 1, { true } },
             { 2, { false } },
             { 5, { false } },
             { 6, {} },
             { 0, {} },
         }) {
        GuideModel guide;
        auto &model = *guide.model;
        model.setOverlayDetails(QStringLiteral("audio"));
        model.setAnswer(QStringLiteral("kept unless step 1"));
        // beginTutorialStep takes no argument and reads the step from the model, so the step must
        // be set first.
        model.setTutorialStep(c.step);
        model.beginTutorialStep();
        EXPECT_TRUE(model.overlayDetails().isEmpty()) << c.step;
        EXPECT_EQ(guide.overlay->shows, c.shows) << c.step;
        EXPECT_EQ(model.answer().isEmpty(), c.step == 1) << c.step;
    }
}

} // namespace
