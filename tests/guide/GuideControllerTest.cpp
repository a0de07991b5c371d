/*
 * Runs a real GuideController against a model on the virtual clock and checks what the
 * controller's fields, its derived state and the model hold afterwards. A test puts the guide on
 * screen at a chosen step, acts through the controller or through the model's shortcuts, and moves
 * time by hand, so streaming and counting give exact results. A step set on the model reaches the
 * controller without a further call. What a test reads depends on how far the clock has gone:
 * answer pieces come 0.035 s apart, and the demo timer counts once a second.
 */
#include "GuideModel.h"

#include "async/VirtualClock.h"
#include "guide/GuideController.h"
#include "guide/GuideRules.h"
#include "guide/GuideTexts.h"

#include <gtest/gtest.h>

namespace {

// Picks the first text of a pair. GuideTexts takes such a picker to choose the language, so
// expected texts need no locale.
QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

// A guide on screen at `step` over a preview model.
struct ShownGuide {
    // The step is stored before the controller exists, so the guide appears on that step instead
    // of moving to it. With `ready` the audio setup is complete before the controller first looks
    // at it.
    explicit ShownGuide(qint64 step, bool reduceMotion = false, bool ready = false,
                        bool preview = true)
        : guide(preview, ready)
    {
        guide.model->setTutorialStep(step);
        controller = std::make_unique<GuideController>(*guide.model, reduceMotion);
        controller->appear();
    }

    // Hands out a reference, so a test that compares before and after has to take a copy first.
    const GuideFields &fields() const { return controller->fields(); }
    void advance(double seconds) { guide.fixture.clock.advance(seconds); }

    // Declared before the controller, and so destroyed after it: the controller works on this
    // model.
    GuideModel guide;
    std::unique_ptr<GuideController> controller;
};

// The typed question is trimmed and the input emptied at submit, while the answer grows with the
// clock. A space follows every piece, the last one too, which is why the finished answer is the
// source plus one space.
TEST(GuideStream, endsWithTheWholeAnswerAndOneSpace)
{
    ShownGuide shown(2);
    shown.controller->setQuestion(QStringLiteral("  What did you build?  "));
    shown.controller->submit();
    EXPECT_EQ(shown.fields().submittedQuestion, QStringLiteral("What did you build?"));
    EXPECT_TRUE(shown.fields().question.isEmpty());
    EXPECT_TRUE(shown.fields().streaming);
    EXPECT_FALSE(shown.controller->state().ready);
    EXPECT_TRUE(shown.controller->state().expanded);

    const QString source = GuideTexts::exampleAnswer(english);
    // One beat per space: 42 spaces give 1.47 s until the last piece, and the extra second is
    // slack.
    shown.advance(0.035 * source.count(u' ') + 1);

    EXPECT_FALSE(shown.fields().streaming);
    EXPECT_EQ(shown.fields().answer, source + u' ');
    EXPECT_TRUE(shown.controller->state().ready);
}

// Pieces are due at fixed times counted from the submit. If each wait began after the redraw
// before it, 10 ms would be lost per piece and the last would land 0.42 s late.
TEST(GuideStream, eachPieceKeepsItsBeatWhenTheScreenIsSlowToRedraw)
{
    ShownGuide shown(2);
    VirtualClock &clock = shown.guide.fixture.clock;
    const QStringList pieces = GuideRules::pieces(GuideTexts::exampleAnswer(english));
    std::vector<double> landed;
    // The signal also comes for changes that add no piece. As a piece brings exactly one space, a
    // space count equal to the pieces already noted means nothing new has landed.
    QObject::connect(shown.controller.get(), &GuideController::changed, [&] {
        if (shown.fields().answer.count(u' ') == qsizetype(landed.size()))
            return;
        landed.push_back(clock.continuousTime());
        // Every redraw of the growing answer takes 10 ms.
        clock.advance(0.010);
    });

    const double start = clock.continuousTime();
    shown.controller->submit();
    // The limit of 1000 rounds makes a stream that never ends fail at the count below instead of
    // hanging the test.
    for (int i = 0; i < 1000 && shown.fields().streaming; ++i)
        clock.advance(0.005);

    ASSERT_EQ(landed.size(), std::size_t(pieces.size()));
    for (std::size_t n = 0; n < landed.size(); ++n)
        EXPECT_NEAR(landed[n] - start, double(n) * 0.035, 1e-9) << "piece " << n;
    // The English answer's 43 words, the last one 42 beats after the first.
    EXPECT_EQ(pieces.size(), 43);
    EXPECT_NEAR(landed.back() - start, 1.47, 1e-9);
}

// A refused submit leaves the new draft in the input, where an accepted one would clear it. Both
// ways in are tried: the controller's own call and the shortcut arriving through the model.
TEST(GuideStream, aSubmitWhileStreamingChangesNothing)
{
    ShownGuide shown(2);
    shown.controller->submit();
    shown.advance(0.2);
    // A copy, as the live fields go on changing.
    const GuideFields during = shown.fields();
    shown.controller->setQuestion(QStringLiteral("another"));

    shown.controller->submit();
    shown.guide.model->handle(ShortcutAction::ask, false);

    EXPECT_EQ(shown.fields().answerRequest, during.answerRequest);
    EXPECT_EQ(shown.fields().answer, during.answer);
    EXPECT_EQ(shown.fields().question, QStringLiteral("another"));
    EXPECT_EQ(shown.fields().submittedQuestion,
              QStringLiteral("How can I describe my university project?"));
}

TEST(GuideStream, switchingLanguageMidStreamKeepsTheText)
{
    ShownGuide shown(2);
    shown.controller->submit();
    // Three pieces are out by now, those due at 0, 0.035 and 0.07 s, so the language changes in
    // the middle of the answer.
    shown.advance(0.1);
    shown.guide.model->setLocale(QStringLiteral("ar"));
    shown.advance(60);
    EXPECT_EQ(shown.fields().answer, GuideTexts::exampleAnswer(english) + u' ');

    // A later submit streams the interface language's answer from the start.
    shown.controller->submit();
    EXPECT_EQ(shown.fields().submittedQuestion, QStringLiteral("كيف أصف مشروعي الجامعي؟"));
    shown.advance(60);
    EXPECT_EQ(shown.fields().answer, GuideTexts::exampleAnswer(arabic) + u' ');
}

// The clock is not advanced here: the whole answer has to be there when submit returns.
TEST(GuideStream, withReducedMotionLandsInOneUpdate)
{
    ShownGuide shown(2, true);
    int changes = 0;
    QObject::connect(shown.controller.get(), &GuideController::changed, [&] { ++changes; });
    shown.controller->submit();
    EXPECT_FALSE(shown.fields().streaming);
    EXPECT_EQ(shown.fields().answer, GuideTexts::exampleAnswer(english) + u' ');
    // Leaves room for a few notifications around the submit, but not for one per piece, which
    // would be 43.
    EXPECT_LE(changes, 3);
}

TEST(GuideStream, leavingTheScreenStopsItAndKeepsThePartialAnswer)
{
    ShownGuide shown(2);
    shown.controller->submit();
    shown.advance(0.1);
    const QString partial = shown.fields().answer;
    ASSERT_FALSE(partial.isEmpty());

    // The minute after leaving shows that no late piece is added, and the minute after returning
    // that the stream does not resume. The step still counts as done, because the question was
    // answered and nothing streams.
    shown.controller->disappear();
    shown.advance(60);

    EXPECT_FALSE(shown.fields().streaming);
    EXPECT_EQ(shown.fields().answer, partial);
    shown.controller->appear();
    shown.advance(60);
    EXPECT_EQ(shown.fields().answer, partial);
    EXPECT_TRUE(shown.controller->state().ready);
}

TEST(GuideTimer, countsListeningSecondsAndPausesWithTheShortcut)
{
    ShownGuide shown(5);
    shown.advance(3);
    EXPECT_EQ(shown.fields().elapsed, 0);

    // Entering step 6 starts the demo by itself, without a press on a start control.
    shown.guide.model->setTutorialStep(6);
    EXPECT_TRUE(shown.fields().listening);
    shown.advance(2);
    EXPECT_EQ(shown.fields().elapsed, 2);
    shown.guide.model->handle(ShortcutAction::pause, false);
    shown.advance(5);
    EXPECT_EQ(shown.fields().elapsed, 2);
    // The same action resumes. The five paused seconds are not caught up, so the next second takes
    // the count from 2 to 3.
    shown.guide.model->handle(ShortcutAction::pause, false);
    shown.advance(1);
    EXPECT_EQ(shown.fields().elapsed, 3);
    shown.guide.model->handle(ShortcutAction::stop, false);
    shown.advance(4);
    EXPECT_EQ(shown.fields().elapsed, 3);
    EXPECT_TRUE(shown.controller->state().ready);

    // Back to step 5: the demo starts again from zero.
    shown.controller->back();
    EXPECT_EQ(shown.fields().elapsed, 0);
    EXPECT_FALSE(shown.fields().stopped);
}

TEST(GuideTimer, stopsWhenTheGuideLeavesTheScreen)
{
    ShownGuide shown(6);
    EXPECT_TRUE(shown.fields().listening);
    shown.advance(2);
    shown.controller->disappear();
    shown.advance(10);
    EXPECT_EQ(shown.fields().elapsed, 2);
}

// A pending sleeper is a wait on the clock that will wake the app. Counting them shows that an
// idle or paused guide causes no wake-ups, which the elapsed field alone could not tell.
TEST(GuideTimer, wakesTheAppOnlyWhileItsClockCounts)
{
    ShownGuide shown(5);
    const VirtualClock &clock = shown.guide.fixture.clock;
    // Nothing on screen moves before the demo starts.
    EXPECT_EQ(clock.pendingSleepers(), 0u);
    shown.advance(30);
    EXPECT_EQ(clock.pendingSleepers(), 0u);

    shown.guide.model->setTutorialStep(6);
    EXPECT_EQ(clock.pendingSleepers(), 1u);
    shown.advance(2);
    EXPECT_EQ(shown.fields().elapsed, 2);
    // Paused, the tick already due passes without counting, and none follows.
    shown.guide.model->handle(ShortcutAction::pause, false);
    shown.advance(1);
    EXPECT_EQ(clock.pendingSleepers(), 0u);
    shown.advance(30);
    EXPECT_EQ(shown.fields().elapsed, 2);
    shown.guide.model->handle(ShortcutAction::pause, false);
    // Exactly one again: a second loop left from before the pause would count double.
    EXPECT_EQ(clock.pendingSleepers(), 1u);
    shown.advance(1);
    EXPECT_EQ(shown.fields().elapsed, 3);

    shown.guide.model->handle(ShortcutAction::stop, false);
    shown.advance(1);
    EXPECT_EQ(clock.pendingSleepers(), 0u);
    EXPECT_EQ(shown.fields().elapsed, 3);

    // Gone from the screen while counting: the timer goes with it.
    ShownGuide leaving(6);
    EXPECT_EQ(leaving.guide.fixture.clock.pendingSleepers(), 1u);
    leaving.controller->disappear();
    // Lets the wait already under way come due before the sleepers are counted.
    leaving.advance(1);
    EXPECT_EQ(leaving.guide.fixture.clock.pendingSleepers(), 0u);
}

TEST(GuideHook, isInstalledOnlyWhileShown)
{
    ShownGuide shown(3);
    auto &model = *shown.guide.model;
    ASSERT_TRUE(model.onTutorialShortcut);
    // Step 3 asks for this shortcut, so the guide takes it as progress and the real panel is not
    // shown.
    model.handle(ShortcutAction::focus, false);
    EXPECT_TRUE(shown.fields().focused);
    EXPECT_TRUE(shown.controller->state().ready);
    EXPECT_TRUE(shown.guide.overlay->shows.empty());

    shown.controller->disappear();
    EXPECT_FALSE(model.onTutorialShortcut);
    // The last call has no expectation of its own: it must simply not reach the destroyed
    // controller, as a hook left in the model would.
    shown.controller.reset();
    model.handle(ShortcutAction::focus, false);
}

TEST(GuideHook, theRealComposerSubmitAsksTheGuide)
{
    ShownGuide shown(2);
    shown.guide.model->submitComposer();
    EXPECT_TRUE(shown.fields().answered);
    EXPECT_TRUE(shown.guide.model->calls.empty());
}

TEST(GuideNavigation, continueOnSetupFinishesTheSetupThenMovesOnEvenWhenRefused)
{
    ShownGuide shown(1, false, true, false);
    auto &model = *shown.guide.model;
    ASSERT_TRUE(shown.controller->state().ready);
    // Withdrawn after the readiness check: the state still rests on the earlier result, so
    // Continue is enabled although the access is gone.
    shown.guide.withdrawAccess();

    shown.controller->primary();

    // The setup ran and refused: it asked for the check again.
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
    EXPECT_TRUE(model.permissionSetupVisible());
    EXPECT_EQ(model.tutorialStep(), 2);
}

TEST(GuideNavigation, continueOnSetupWithEverythingReadyEndsThePermissionSetup)
{
    ShownGuide shown(1, false, true, false);
    auto &model = *shown.guide.model;
    // Set first, so that the false below is the work of Continue.
    model.setPermissionSetupVisible(true);
    shown.controller->primary();
    EXPECT_FALSE(model.permissionSetupVisible());
    EXPECT_EQ(model.tutorialStep(), 2);
}

TEST(GuideNavigation, storedStepsOutsideTheRangeAreClampedForEveryDecision)
{
    ShownGuide high(12, false, true);
    auto &model = *high.guide.model;
    EXPECT_EQ(high.controller->step(), 9);
    high.controller->back();
    // Back counts down from the stored value, 12 to 11, not from the clamped 9. Both show the last
    // step, so the visible step does not change.
    EXPECT_EQ(model.tutorialStep(), 11);
    EXPECT_EQ(high.controller->step(), 9);
    high.controller->primary();
    EXPECT_FALSE(model.tutorialVisible());

    ShownGuide low(-3);
    EXPECT_TRUE(low.controller->state().welcome);
    // The welcome screen has no Back, Continue or Skip of the column.
    low.controller->back();
    low.controller->primary();
    low.controller->secondary();
    // The stored value is left as it was and is not rewritten to 0.
    EXPECT_EQ(low.guide.model->tutorialStep(), -3);
}

TEST(GuideNavigation, exploreSkipsTheSetupAndSkipReturnsToItWhenAudioIsNotReady)
{
    ShownGuide shown(1, false, false, false);
    auto &model = *shown.guide.model;
    shown.controller->secondary();
    EXPECT_EQ(model.tutorialStep(), 2);
    EXPECT_TRUE(model.listeningMessage().isEmpty());

    // From here on the same button means skip. With audio not ready it leads to the setup step and
    // keeps the guide open.
    model.setTutorialStep(5);
    shown.controller->secondary();
    EXPECT_EQ(model.tutorialStep(), 1);
    EXPECT_TRUE(model.tutorialVisible());
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
}

TEST(GuideNavigation, continueIsRefusedUntilTheStepIsReady)
{
    ShownGuide shown(4);
    shown.controller->primary();
    EXPECT_EQ(shown.guide.model->tutorialStep(), 4);
    // One arrow press counts as moving the assistant, which is the task of step 4.
    shown.controller->handleShortcut(ShortcutAction::left);
    shown.controller->primary();
    EXPECT_EQ(shown.guide.model->tutorialStep(), 5);
}

TEST(GuideFocus, theComposerCountsOnlyOnStep3)
{
    ShownGuide shown(2);
    shown.controller->setComposerFocused(true);
    EXPECT_FALSE(shown.fields().focused);
    // Entering the step clears both flags, so focus gained earlier cannot complete it; the
    // composer has to be focused anew.
    shown.guide.model->setTutorialStep(3);
    EXPECT_FALSE(shown.fields().composerFocused);
    EXPECT_FALSE(shown.fields().focused);
    shown.controller->setComposerFocused(true);
    EXPECT_TRUE(shown.fields().focused);
}

TEST(GuideAudio, theSetupStepRefreshesAccessWhenEnteredAndOnActivation)
{
    ShownGuide shown(2, false, true, false);
    auto &screen = *shown.guide.fixture.services.screen;
    // A baseline, since building the model may already have loaded the access.
    const int before = screen.loads;
    shown.controller->applicationActivated();
    EXPECT_EQ(screen.loads, before);

    shown.guide.model->setTutorialStep(1);
    EXPECT_EQ(screen.loads, before + 1);
    shown.controller->applicationActivated();
    EXPECT_EQ(screen.loads, before + 2);

    // The access went away meanwhile: the refresh sees it.
    shown.guide.withdrawAccess();
    shown.controller->applicationActivated();
    EXPECT_FALSE(shown.guide.model->audioReadiness().canListen());
    EXPECT_FALSE(shown.controller->state().ready);
}

} // namespace
