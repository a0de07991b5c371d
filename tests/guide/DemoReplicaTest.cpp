/*
 * Drives the guide in a window with simulated keys, clicks and drags, and checks the replica: its
 * composer, the answer and notes pages that open in it, its shadow and how it is dragged. Widgets
 * are found by object name, and results are read from the controller's fields as well as from
 * geometry on screen. Two clocks are moved by hand: the answer streams on the fixture's clock, and
 * the page opens on an animation that the tests pause and set. Between a change and the reading of
 * its layout the tests call settle().
 */
#include "CaseName.h"
#include "GuideWindow.h"

#include "guide/GuideController.h"
#include "guide/call/CallScene.h"
#include "guide/common/GuideParagraph.h"
#include "guide/rehearsal/DemoAnswerPage.h"
#include "guide/rehearsal/DemoComposer.h"
#include "guide/rehearsal/DemoControlButton.h"
#include "guide/rehearsal/DemoNotesPage.h"
#include "guide/rehearsal/StageGeometry.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <vector>

namespace {

QLineEdit *field(const GuideWindow &window)
{
    return window.find<QLineEdit>(QStringLiteral("guide.composer.field"));
}

QWidget *replica(const GuideWindow &window)
{
    return window.find(QStringLiteral("guide.replica"));
}

// Drags on the step-4 surface: presses at its centre, moves through `path`
// (the travel from the press, on the screen) and lets go at the last point.
// `during` sees the guide before the release.
void drag(
    GuideWindow &window, const std::vector<QPoint> &path,
    const std::function<void()> &during = [] {})
{
    QWidget *surface = window.find(QStringLiteral("guide.composer.drag"));
    QWidget *view = window.view.get();
    // Kept in the view's coordinates, which stay put while the surface moves under the pointer.
    const QPoint start = surface->mapTo(view, surface->rect().center());
    // The surface moves with the replica: each event is aimed at the same
    // point of the guide, wherever the surface stands by then.
    const auto at = [&](QPoint travel) { return surface->mapFrom(view, start + travel); };
    QTest::mousePress(surface, Qt::LeftButton, {}, at({ 0, 0 }));
    for (const QPoint travel : path)
        QTest::mouseMove(surface, at(travel));
    // Runs with the button still down, when the travel is not yet part of the stored position.
    during();
    // The path needs at least one point, since back() on an empty vector is undefined.
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at(path.back()));
    window.settle();
}

void finishStream(GuideWindow &window)
{
    // Moves the fixture's clock on in steps of 0.035 until the stream ends. The bound of 1000
    // steps, 35 seconds of that clock, keeps a stream that does not end from hanging the test; the
    // caller's own checks then fail.
    for (int i = 0; i < 1000 && window.view->controller().fields().streaming; ++i)
        window.guide.fixture.clock.advance(0.035);
}

QVariantAnimation *expansion(const GuideWindow &window)
{
    return window.find<QVariantAnimation>(QStringLiteral("guide.stage.expanding"));
}

// Stops the expansion's own clock where it stands: the test moves it.
void holdExpansion(GuideWindow &window)
{
    // Call this right after the action that starts the expansion, before events are processed, or
    // real time will already have moved it. A failed assertion leaves only this helper, not the
    // test that called it.
    QVariantAnimation *animation = expansion(window);
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    animation->pause();
}

void finishExpansion(GuideWindow &window)
{
    QVariantAnimation *animation = expansion(window);
    // Reaching the end makes Qt stop the animation even when it was paused, so the page then
    // counts as fully open or fully shut.
    animation->setCurrentTime(animation->duration());
    window.settle();
}

void askTheExampleQuestion(GuideWindow &window)
{
    // Nothing has been typed when this is called, and Return opens the page all the same.
    QTest::keyClick(field(window), Qt::Key_Return);
}

TEST(DemoComposer, returnAsksOnStep2AndTheAnswerStreamsIntoTheOpenedPage)
{
    // The last argument leaves motion on, so that there is an expansion to hold; the
    // reduced-motion test passes true in its place.
    GuideWindow window(2, true, false, QStringLiteral("en"), false);
    QLineEdit *question = field(window);
    auto *page = window.find<DemoAnswerPage>(QStringLiteral("guide.answer"));
    // Heights are compared with this resting value and not with fixed numbers, so the replica's
    // own layout may change without breaking the test.
    const int closedHeight = replica(window)->height();
    EXPECT_TRUE(question->isEnabled());
    EXPECT_EQ(question->placeholderText(), QStringLiteral("Ask anything…"));
    EXPECT_FALSE(page->isVisible());
    auto *answer = window.find<DemoControlButton>(QStringLiteral("guide.composer.answer"));
    EXPECT_TRUE(answer->state().highlighted);
    EXPECT_EQ(answer->toolTip(), QStringLiteral("Try an answer"));

    // Carries both Markdown and HTML marks, so that reading the question as markup anywhere on its
    // way to the bubble would change what is shown.
    const QString typed = QStringLiteral("Is **this** <b>bold</b>?");
    QTest::keyClicks(question, typed);
    EXPECT_EQ(window.view->controller().fields().question, typed);
    QTest::keyClick(question, Qt::Key_Return);
    // The page opens over 0.24 s; held where it begins, it has not grown.
    holdExpansion(window);
    window.settle();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(replica(window)->height(), closedHeight);
    finishExpansion(window);

    // The question shows as typed, the field empties and asks for more.
    auto *bubble = window.find<QLabel>(QStringLiteral("guide.answer.question"));
    EXPECT_EQ(bubble->text(), typed);
    EXPECT_EQ(bubble->textFormat(), Qt::PlainText);
    EXPECT_EQ(question->text(), QString());
    EXPECT_EQ(question->placeholderText(), QStringLiteral("Ask a follow-up…"));
    EXPECT_FALSE(answer->state().highlighted);
    EXPECT_EQ(window.text(QStringLiteral("guide.answer.heading")),
              QStringLiteral("EXAMPLE ANSWER"));
    // The page opens without moving anything but the replica's own height.
    EXPECT_EQ(replica(window)->height(), closedHeight + DemoAnswerPage::pageHeight);
    EXPECT_EQ(page->height(), DemoAnswerPage::pageHeight);
    EXPECT_TRUE(window.find(QStringLiteral("guide.answer.spinner"))->isVisible());
    // The guide cannot go on while the answer streams; the same button is checked again once the
    // stream has ended.
    EXPECT_FALSE(window.primary()->isEnabled());
    window.picture(QStringLiteral("step2-streaming-en"));

    finishStream(window);
    window.settle();
    EXPECT_FALSE(window.find(QStringLiteral("guide.answer.spinner"))->isVisible());
    const QList<GuideParagraph *> &paragraphs = page->paragraphs();
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_TRUE(
        paragraphs[0]->source().contains(QStringLiteral("<b>Start with the decision.</b>")));
    // The bold lead and the text after it are one paragraph with a line break inside, which is why
    // the answer comes to four paragraphs and not more.
    EXPECT_TRUE(paragraphs[2]->source().contains(QStringLiteral("<b>What I did</b>\nI tested")));
    EXPECT_TRUE(paragraphs[0]->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // The answer is longer than the page: it scrolls inside it.
    EXPECT_GT(page->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(replica(window)->height(), closedHeight + DemoAnswerPage::pageHeight);
    EXPECT_TRUE(window.primary()->isEnabled());
    window.picture(QStringLiteral("step2-answered-en"));
}

TEST(DemoExpansion, thePageOpensAndClosesOverAQuarterSecondAndTheCallFollows)
{
    GuideWindow window(2, true, false, QStringLiteral("en"), false);
    auto *page = window.find<DemoAnswerPage>(QStringLiteral("guide.answer"));
    auto *call = window.find<CallScene>(QStringLiteral("guide.stage.call"));
    auto *stage = window.find(QStringLiteral("guide.stage.demo"));
    const int closedHeight = replica(window)->height();
    // The call's place and height before the page opens; the end of the test checks that closing
    // brings back both.
    const int closedCallTop = call->y();
    const int closedCallHeight = call->height();
    askTheExampleQuestion(window);
    holdExpansion(window);
    window.settle();

    QVariantAnimation *animation = expansion(window);
    EXPECT_EQ(animation->duration(), 240);
    // Half-way in time is half-way in height: the ease is symmetric.
    animation->setCurrentTime(120);
    window.settle();
    EXPECT_NEAR(replica(window)->height(), closedHeight + DemoAnswerPage::pageHeight / 2, 1);
    // The page already has its full height while the replica is only half grown, so it is
    // uncovered bit by bit and not stretched.
    EXPECT_EQ(page->height(), DemoAnswerPage::pageHeight);
    EXPECT_GT(call->y(), closedCallTop);
    // A quarter in, the ease has moved it less than a quarter.
    animation->setCurrentTime(60);
    window.settle();
    EXPECT_LT(replica(window)->height(), closedHeight + DemoAnswerPage::pageHeight / 4);
    window.picture(QStringLiteral("step2-opening-en"));

    finishExpansion(window);
    EXPECT_EQ(replica(window)->height(), closedHeight + DemoAnswerPage::pageHeight);
    // The video is as high as the stage's rule allows, less what a stage too
    // low for the open column gives up to keep it off the edges.
    const StageGeometry open = stageGeometry(QSizeF(stage->size()), 1);
    EXPECT_LE(call->videoHeight(), open.videoHeight);
    EXPECT_GE(replica(window)->y(), 20);

    // Leaving the step closes the page the same way; it stays on view until
    // it is shut.
    finishStream(window);
    window.model().setTutorialStep(3);
    holdExpansion(window);
    window.settle();
    // One animation object serves both directions, so the pointer taken during opening still
    // holds. 120 of 240 ms is again half-way, now on the way down.
    animation->setCurrentTime(120);
    window.settle();
    EXPECT_TRUE(page->isVisible());
    EXPECT_NEAR(replica(window)->height(), closedHeight + DemoAnswerPage::pageHeight / 2, 1);
    finishExpansion(window);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(replica(window)->height(), closedHeight);
    EXPECT_EQ(call->y(), closedCallTop);
    EXPECT_EQ(call->height(), closedCallHeight);
}

TEST(DemoExpansion, withReducedMotionThePageOpensAtOnce)
{
    GuideWindow window(2, true, false, QStringLiteral("en"), true);
    const int closedHeight = replica(window)->height();
    askTheExampleQuestion(window);
    window.settle();
    // The animation object can still be found with motion reduced, but it is not running, and
    // settling alone brings the full height.
    EXPECT_NE(expansion(window)->state(), QAbstractAnimation::Running);
    EXPECT_EQ(replica(window)->height(), closedHeight + DemoAnswerPage::pageHeight);
}

TEST(DemoExpansion, aGuideOpenedOnStep7ShowsTheNotesWithoutOpeningThem)
{
    GuideWindow window(7, true, false, QStringLiteral("en"), false);
    // Motion is on, yet nothing runs: a guide built on this step takes the open page as its
    // starting state, and only a later change is animated.
    EXPECT_NE(expansion(window)->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(window.find(QStringLiteral("guide.answer"))->isVisible());
    EXPECT_EQ(window.find(QStringLiteral("guide.answer"))->height(), DemoAnswerPage::pageHeight);
}

TEST(DemoStage, theCallAndTheReplicaCastTheirShadowsDownwards)
{
    GuideWindow window(3);
    auto *stage = window.find(QStringLiteral("guide.stage.demo"));
    auto *call = window.find(QStringLiteral("guide.stage.call"));
    // One shadow with two points to measure. The points are in the stage's coordinates, which are
    // also those of the picture grabbed from it.
    struct Case {
        const char *name;
        QWidget *shadow;
        QPoint below;
        QPoint above;
    };
    auto *callShadow = window.find(QStringLiteral("guide.stage.callShadow"));
    const QRect callBox = call->geometry();
    auto *replicaShadow = window.find(QStringLiteral("guide.stage.replicaShadow"));
    const QRect replicaBox = replica(window)->geometry();
    for (const Case &row : {
             // 10 under the call's lower corner, on the grid; the shadow falls
             // 14 down, so beside the call's top it is fainter than below.
             Case { "call",
                    callShadow,
                    { callBox.left() + 30, callBox.bottom() + 10 },
                    { callBox.left() - 6, callBox.top() + 4 } },
             Case { "replica",
                    replicaShadow,
                    { replicaBox.left() - 4, replicaBox.center().y() },
                    { replicaBox.left() - 4, replicaBox.top() - 16 } },
         }) {
        ASSERT_TRUE(row.shadow->isVisible()) << row.name;
        // The shadow is measured as the difference between one picture with it and one without, so
        // whatever the stage draws behind it cancels out.
        const QImage shaded = stage->grab().toImage();
        row.shadow->hide();
        const QImage bare = stage->grab().toImage();
        row.shadow->show();
        // The point below has to be darker by at least 2 of 255 grey levels, so that a difference
        // of a single level does not pass for a shadow.
        EXPECT_LT(qGray(shaded.pixel(row.below)), qGray(bare.pixel(row.below)) - 1) << row.name;
        const int underDarkening = qGray(bare.pixel(row.below)) - qGray(shaded.pixel(row.below));
        const int overDarkening = qGray(bare.pixel(row.above)) - qGray(shaded.pixel(row.above));
        EXPECT_GT(underDarkening, overDarkening) << row.name;
    }
    window.picture(QStringLiteral("step3-shadows-en"));
}

TEST(DemoComposer, theReturnControlAsksTheExampleQuestionForAnEmptyField)
{
    GuideWindow window(2);
    QTest::mouseClick(window.find(QStringLiteral("guide.composer.answer")), Qt::LeftButton);
    window.settle();
    // The field was empty, so the question in the bubble was filled in when asking.
    EXPECT_EQ(window.text(QStringLiteral("guide.answer.question")),
              QStringLiteral("How can I describe my university project?"));
    EXPECT_TRUE(window.find(QStringLiteral("guide.answer"))->isVisible());
}

TEST(DemoComposer, onStep3ReturnDoesNothingAndFocusingTheFieldDoesTheTask)
{
    GuideWindow window(3);
    // A widget has the keyboard focus only in an active window; without this and the wait below,
    // hasFocus() would stay false whatever the guide did.
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    QLineEdit *question = field(window);
    auto *composer = window.find<DemoComposer>(QStringLiteral("guide.composer"));
    EXPECT_TRUE(composer->outlined());
    EXPECT_TRUE(window.find(QStringLiteral("guide.composer.outline"))->isVisible());
    EXPECT_FALSE(window.find(QStringLiteral("guide.composer.answer"))->isEnabled());

    // QTest hands the keys straight to the widget, so text arrives without the field gaining
    // focus, and the step's task is still undone afterwards.
    QTest::keyClicks(question, QStringLiteral("typed"));
    QTest::keyClick(question, Qt::Key_Return);
    window.settle();
    EXPECT_EQ(question->text(), QStringLiteral("typed"));
    EXPECT_FALSE(window.view->controller().fields().answered);
    EXPECT_FALSE(window.find(QStringLiteral("guide.answer"))->isVisible());
    EXPECT_FALSE(window.primary()->isEnabled());

    // A click, unlike the keys above, gives the field real focus, and that is what completes the
    // step: the outline goes and the primary button opens.
    QTest::mouseClick(question, Qt::LeftButton);
    window.settle();
    EXPECT_TRUE(question->hasFocus());
    EXPECT_TRUE(window.view->controller().fields().focused);
    EXPECT_FALSE(composer->outlined());
    EXPECT_TRUE(window.primary()->isEnabled());

    // A new step takes the focus away and closes the field.
    window.model().setTutorialStep(4);
    window.settle();
    EXPECT_FALSE(question->hasFocus());
    EXPECT_FALSE(question->isEnabled());
    EXPECT_FALSE(window.view->controller().fields().composerFocused);
}

TEST(DemoComposer, theFocusShortcutPutsTheFocusIntoTheFieldOnStep3)
{
    GuideWindow window(3);
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    // The shortcut is given to the model and not to the field, so this covers the way from there
    // down to the line edit.
    window.model().handle(ShortcutAction::focus, false);
    window.settle();
    EXPECT_TRUE(field(window)->hasFocus());
    EXPECT_FALSE(window.find(QStringLiteral("guide.composer.outline"))->isVisible());
}

TEST(DemoComposer, theFieldIsClosedOutsideSteps2And3)
{
    for (const int step : { 4, 5, 6, 7, 8, 9 }) {
        GuideWindow window(step);
        QLineEdit *question = field(window);
        EXPECT_FALSE(question->isEnabled()) << step;
        // The keys are sent to the field directly, and a disabled widget ignores them, so the text
        // stays empty.
        QTest::keyClicks(question, QStringLiteral("x"));
        EXPECT_EQ(question->text(), QString()) << step;
        EXPECT_FALSE(window.find(QStringLiteral("guide.composer.answer"))->isEnabled()) << step;
    }
}

// One drag. `path` lists travels measured from the press, not from point to point. `during` is the
// replica's offset before the release, `position` the offset stored after it, and `moved` tells
// whether the step's task is done.
struct DragCase {
    const char *name;
    std::vector<QPoint> path;
    QSizeF during;
    QSizeF position;
    bool moved;
};

// Makes a failing row print as its sentence.
void PrintTo(const DragCase &row, std::ostream *out)
{
    *out << row.name;
}

class DemoDrag : public testing::TestWithParam<DragCase> { };

TEST_P(DemoDrag, movesTheReplicaWithinItsBox)
{
    const DragCase &row = GetParam();
    GuideWindow window(4);
    // Taken before the drag, so that the rows can state offsets and need no absolute places.
    const QRect resting = window.placed(replica(window));
    const QRect call = window.placed(window.find(QStringLiteral("guide.stage.call")));
    drag(window, row.path, [&] {
        EXPECT_EQ(window.placed(replica(window)),
                  resting.translated(row.during.toSize().width(), row.during.toSize().height()));
    });
    const GuideFields &fields = window.view->controller().fields();
    EXPECT_EQ(fields.position, row.position);
    // The release turns the travel into position and clears it; if both stayed, the replica would
    // be drawn with its offset counted twice.
    EXPECT_EQ(fields.translation, QSizeF(0, 0));
    EXPECT_EQ(fields.moved, row.moved);
    // The way forward opens exactly when the task is done, so a drag that moves the replica too
    // little leaves the button off.
    EXPECT_EQ(window.primary()->isEnabled(), row.moved);
    EXPECT_EQ(window.placed(replica(window)),
              resting.translated(row.position.toSize().width(), row.position.toSize().height()));
    EXPECT_EQ(window.placed(window.find(QStringLiteral("guide.stage.call"))), call);
}

// A travel of (4, 1) is about 4.1 long in a straight line and starts nothing. (4, 3) is 5 long and
// moves the replica, but 4 + 3 = 7 leaves the task undone, while 5 + 3 = 8 does it. The box lets
// the replica go 24 to either side, 65 up and 85 down from its resting place, so (200, 200) ends
// at (24, 85) and (0, -200) at (0, -65).
INSTANTIATE_TEST_SUITE_P(
    Step4, DemoDrag,
    testing::Values(
        DragCase {
            "a nudge under 5 is no drag", { { 3, 0 }, { 4, 1 } }, { 0, 0 }, { 0, 0 }, false },
        DragCase { "a travel of exactly 8 does the task", { { 5, 3 } }, { 5, 3 }, { 5, 3 }, true },
        DragCase {
            "a drag of 7 moves without doing the task", { { 4, 3 } }, { 4, 3 }, { 4, 3 }, false },
        DragCase { "far right and down stops at the box's corner",
                   { { 100, 100 }, { 200, 200 } },
                   { 24, 85 },
                   { 24, 85 },
                   true },
        DragCase { "far up stops 65 above", { { 0, -200 } }, { 0, -65 }, { 0, -65 }, true },
        DragCase { "a drag the box absorbs still counts",
                   { { -30, 0 }, { -50, 0 } },
                   { -24, 0 },
                   { -24, 0 },
                   true }),
    CaseName {});

TEST(DemoDrag, aSecondDragShowsTwiceTheEdgeThenSettlesOnIt)
{
    GuideWindow window(4);
    const QRect resting = window.placed(replica(window));
    drag(window, { { 30, 0 } });
    EXPECT_EQ(window.view->controller().fields().position, QSizeF(24, 0));
    // During a drag the travel is held to the box on its own and then added to the stored
    // position: 30 is cut to 24, and 24 + 24 = 48. The release holds the sum to the box, which
    // brings it back to 24.
    drag(window, { { 30, 0 } },
         [&] { EXPECT_EQ(window.placed(replica(window)), resting.translated(48, 0)); });
    EXPECT_EQ(window.view->controller().fields().position, QSizeF(24, 0));
    EXPECT_EQ(window.placed(replica(window)), resting.translated(24, 0));
}

TEST(DemoDrag, aStepChangeDuringADragDropsItsTravel)
{
    GuideWindow window(4);
    QWidget *surface = window.find(QStringLiteral("guide.composer.drag"));
    const QPoint centre = surface->rect().center();
    // No release follows: the step changes while the button is down.
    QTest::mousePress(surface, Qt::LeftButton, {}, centre);
    QTest::mouseMove(surface, centre + QPoint(20, 20));
    EXPECT_EQ(window.view->controller().fields().translation, QSizeF(20, 20));
    window.model().setTutorialStep(5);
    window.settle();
    EXPECT_EQ(window.view->controller().fields().translation, QSizeF(0, 0));
    // The dropped travel must not end up in the position either, or the replica would stay
    // displaced on the later steps.
    EXPECT_EQ(window.view->controller().fields().position, QSizeF(0, 0));
}

TEST(DemoDrag, thereIsNoSurfaceOutsideStep4)
{
    for (const int step : { 2, 3, 5, 8 }) {
        GuideWindow window(step);
        EXPECT_FALSE(window.find(QStringLiteral("guide.composer.drag"))->isVisible()) << step;
        auto *composer = window.find(QStringLiteral("guide.composer"));
        const QRect resting = window.placed(replica(window));
        // The composer takes these events itself, as the surface is hidden. The travel of (40, 50)
        // is far more than step 4 needs for a drag, so a still replica means that the step rules
        // it out.
        QTest::mousePress(composer, Qt::LeftButton, {}, QPoint(300, 10));
        QTest::mouseMove(composer, QPoint(340, 60));
        QTest::mouseRelease(composer, Qt::LeftButton, {}, QPoint(340, 60));
        window.settle();
        EXPECT_EQ(window.placed(replica(window)), resting) << step;
        EXPECT_EQ(window.view->controller().fields().position, QSizeF(0, 0)) << step;
    }
}

TEST(DemoDrag, theSurfaceCarriesItsLabel)
{
    GuideWindow window(4, true, false, QStringLiteral("ar"));
    auto *surface = window.find(QStringLiteral("guide.composer.drag"));
    EXPECT_TRUE(surface->isVisible());
    EXPECT_EQ(surface->accessibleName(), QStringLiteral("اسحب لتحريك المساعد"));
    EXPECT_TRUE(window.find(QStringLiteral("guide.composer.outline"))->isVisible());
}

TEST(DemoAnswerPage, arabicPutsTheBubbleOnTheLeft)
{
    GuideWindow window(2, true, false, QStringLiteral("ar"));
    // Asks through the controller, without the keyboard, as only the finished page matters here.
    window.view->controller().submit();
    finishStream(window);
    window.settle();
    const QRect page = window.placed(window.find(QStringLiteral("guide.answer")));
    const QRect bubble = window.placed(window.find(QStringLiteral("guide.answer.question")));
    // Both edges are needed: a bubble as wide as the page would also start near the left, so free
    // space of more than 100 has to remain on its right.
    EXPECT_LT(bubble.left() - page.left(), 40);
    EXPECT_GT(page.right() - bubble.right(), 100);
    EXPECT_EQ(window.text(QStringLiteral("guide.answer.heading")), QStringLiteral("إجابة توضيحية"));
    window.picture(QStringLiteral("step2-answered-ar"));
}

// The notes page's items that show.
int shownItems(const QWidget *notes)
{
    int shown = 0;
    for (int i = 0; i < notes->layout()->count(); ++i) {
        const QWidget *item = notes->layout()->itemAt(i)->widget();
        // A layout also holds spacers and nested layouts, whose widget() is null. isVisibleTo asks
        // whether the item would show if the page did, so the count does not depend on the page
        // being on screen.
        shown += item && item->isVisibleTo(notes) ? 1 : 0;
    }
    return shown;
}

TEST(DemoNotesPage, theTranscriptButtonAddsTheTranscriptAndItStaysAcrossSteps)
{
    GuideWindow window(7);
    auto *notes = window.find<DemoNotesPage>(QStringLiteral("guide.notes"));
    EXPECT_TRUE(notes->isVisible());
    EXPECT_FALSE(window.find(QStringLiteral("guide.answer.question"))->isVisible());
    EXPECT_EQ(window.text(QStringLiteral("guide.notes.title")), QStringLiteral("Design review"));
    EXPECT_EQ(window.text(QStringLiteral("guide.notes.session")),
              QStringLiteral("Example session"));
    EXPECT_EQ(shownItems(notes), 8);
    EXPECT_FALSE(window.find(QStringLiteral("guide.notes.divider"))->isVisible());

    window.find<QPushButton>(QStringLiteral("guide.toolbar.transcript"))->click();
    window.settle();
    // Three more than the 8 before the click; the divider, the heading and the transcript text are
    // the parts this test names.
    EXPECT_EQ(shownItems(notes), 11);
    EXPECT_EQ(window.text(QStringLiteral("guide.notes.transcriptHeading")),
              QStringLiteral("EXAMPLE TRANSCRIPT"));
    EXPECT_TRUE(window.find<GuideParagraph>(QStringLiteral("guide.notes.transcript"))
                    ->source()
                    .contains(QStringLiteral("five classmates.\n\nAlex: Let's use")));
    window.picture(QStringLiteral("step7-transcript-en"));

    // Step 8 hides the whole page. Coming back must find the transcript still open, without a
    // second click on the button.
    window.model().setTutorialStep(8);
    window.settle();
    EXPECT_FALSE(notes->isVisible());
    window.model().setTutorialStep(7);
    window.settle();
    EXPECT_EQ(shownItems(notes), 11);
}

TEST(DemoNotesPage, arabicKeepsTheNamesInLatinLetters)
{
    // Titles and headings change with the language, while the names are the same Latin text inside
    // the Arabic sentences.
    GuideWindow window(7, true, false, QStringLiteral("ar"));
    EXPECT_EQ(window.text(QStringLiteral("guide.notes.title")), QStringLiteral("مراجعة التصميم"));
    EXPECT_EQ(window.text(QStringLiteral("guide.notes.summary")), QStringLiteral("ملخص"));
    EXPECT_EQ(window.text(QStringLiteral("guide.notes.people")), QStringLiteral("Lina + Alex"));
    EXPECT_TRUE(window.find<GuideParagraph>(QStringLiteral("guide.notes.next"))
                    ->source()
                    .contains(QStringLiteral("ستشارك Lina التصميم المعدل مع Alex")));
}

// Each speaker's line of the example transcript begins with a Latin name;
// in Arabic it still reads from the right, the name at the right-hand end,
// and in English from the left.
TEST(DemoNotesPage, theTranscriptLinesReadInTheInterfaceDirection)
{
    for (const char *locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        // QByteArray compares the characters; comparing the two pointers would only compare
        // addresses.
        const bool rightToLeft = QByteArray(locale) == "ar";
        GuideWindow window(7, true, false, QString::fromLatin1(locale));
        window.find<QPushButton>(QStringLiteral("guide.toolbar.transcript"))->click();
        window.picture(
            QStringLiteral("step7-transcript-lines-%1").arg(QString::fromLatin1(locale)));
        auto *transcript = window.find<GuideParagraph>(QStringLiteral("guide.notes.transcript"));
        // The document the label lays the text out in.
        const auto *document = transcript->findChild<QTextDocument *>();
        ASSERT_NE(document, nullptr);
        int speakers = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            const QTextLayout *layout = block.layout();
            for (const QString &speaker : { QStringLiteral("Lina:"), QStringLiteral("Alex:") }) {
                // The position counts within this block's text, which is what the block's layout
                // expects below. A block without the name, such as an empty one between speakers,
                // is passed over.
                const int at = text.indexOf(speaker);
                if (at < 0)
                    continue;
                ++speakers;
                const QTextLine line = layout->lineForTextPosition(at);
                ASSERT_TRUE(line.isValid());
                // Where the name begins on its line.
                const double name = layout->position().x() + line.cursorToX(at);
                if (rightToLeft)
                    EXPECT_GT(name, transcript->width() / 2.0) << speaker.toStdString();
                else
                    EXPECT_LT(name, transcript->width() / 2.0) << speaker.toStdString();
            }
        }
        // Without this count a transcript in which neither name was found would pass, since the
        // checks in the loop would not run at all.
        EXPECT_EQ(speakers, 2);
    }
}

} // namespace

namespace {

TEST(GuideParagraph, spacesItsLinesAndShowsMarkupInTheTextAsText)
{
    // The two paragraphs differ only in the last argument, 5 against 0. The text has one line
    // break and so one gap between lines, which makes the spaced one at least 5 higher.
    GuideParagraph spaced(14, QFont::Normal, 1, 5);
    GuideParagraph tight(14, QFont::Normal, 1, 0);
    spaced.showPlainText(QStringLiteral("<b>one</b>\ntwo"));
    tight.showPlainText(QStringLiteral("<b>one</b>\ntwo"));
    EXPECT_GE(spaced.heightForWidth(300) - tight.heightForWidth(300), 5);
    // The angle brackets are escaped in the source, so the tags are shown as typed and do not make
    // the word bold, while the line break stays as it is.
    EXPECT_TRUE(spaced.source().contains(QStringLiteral("&lt;b&gt;one&lt;/b&gt;\ntwo")));
}

} // namespace
