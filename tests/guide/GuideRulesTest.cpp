/*
 * Checks the guide's rules as plain functions on a GuideFields value, with no controller, clock or
 * window. Most tests are tables: a row prepares the fields, one rule runs on them, and the row's
 * expectations are compared with the result. The derived GuideState is built from the same fields
 * through a text picker, so readiness, labels and hints can be compared with the rules behind
 * them. Rows start from fresh fields, so their order does not matter.
 */
#include "CaseName.h"

#include "guide/GuideRules.h"
#include "guide/GuideState.h"
#include "kit/ReducedMotion.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Picks the first text of a pair; passed where the rules need a language.
QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

// Builds the state in English from a stored step, which may lie outside the guide's range. The
// defaults stand for an untouched guide whose audio setup is not done.
GuideState stateAt(qint64 stored, const GuideFields &fields = {}, GuideRules::AudioGate audio = {})
{
    return guideState(fields, { stored, audio }, english);
}

// ---- ready per step ----

struct ReadyCase {
    const char *name;
    int step;
    // Applied to fresh fields, so a row names just what differs from an untouched guide.
    std::function<void(GuideFields &)> change;
    // In the order of the rows below: the check passed, consent was given, an action is running.
    // Setup is ready with the first two true and the third false.
    GuideRules::AudioGate audio;
    bool ready;
};

// GoogleTest finds this overload by the argument's type and prints the row's name on a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const ReadyCase &row, std::ostream *out)
{
    *out << row.name;
}

// For rows that test the fields as they start out.
const auto untouched = [](GuideFields &) {};

class GuideReady : public testing::TestWithParam<ReadyCase> { };

// Asks twice, the rule directly and the state built from it, so the Continue button cannot
// disagree with the rule.
TEST_P(GuideReady, followsTheStepsTask)
{
    const ReadyCase &row = GetParam();
    GuideFields fields;
    row.change(fields);
    EXPECT_EQ(GuideRules::ready(fields, row.step, row.audio), row.ready);
    EXPECT_EQ(stateAt(row.step, fields, row.audio).ready, row.ready);
}

// Apart from the steps that need nothing, a step has a row with its task done and one with it
// open. The audio gate is given for step 1 alone; the other steps are judged with an empty gate,
// so unfinished audio must not hold them back.
INSTANTIATE_TEST_SUITE_P(
    Steps, GuideReady,
    testing::Values(
        ReadyCase { "welcome is always ready", 0, untouched, {}, true },
        ReadyCase { "setup with everything done", 1, untouched, { true, true, false }, true },
        ReadyCase { "setup without consent", 1, untouched, { true, false, false }, false },
        ReadyCase { "setup before the check passed", 1, untouched, { false, true, false }, false },
        ReadyCase { "setup while an action runs", 1, untouched, { true, true, true }, false },
        ReadyCase { "answer not asked yet", 2, untouched, {}, false },
        ReadyCase { "answer still streaming",
                    2,
                    [](GuideFields &f) {
                        // Asking sets `answered` at once, before the text is complete. Readiness
                        // therefore also needs `streaming` to be false.
                        f.answered = true;
                        f.streaming = true;
                    },
                    {},
                    false },
        ReadyCase { "answer finished", 2, [](GuideFields &f) { f.answered = true; }, {}, true },
        ReadyCase { "composer focused", 3, [](GuideFields &f) { f.focused = true; }, {}, true },
        ReadyCase { "composer not focused", 3, untouched, {}, false },
        ReadyCase { "replica moved", 4, [](GuideFields &f) { f.moved = true; }, {}, true },
        ReadyCase { "replica in place", 4, untouched, {}, false },
        ReadyCase { "demo listening", 5, [](GuideFields &f) { f.listening = true; }, {}, true },
        ReadyCase { "demo not started", 5, untouched, {}, false },
        ReadyCase { "demo stopped", 6, [](GuideFields &f) { f.stopped = true; }, {}, true },
        ReadyCase {
            "demo still running", 6, [](GuideFields &f) { f.listening = true; }, {}, false },
        ReadyCase { "notes need nothing", 7, untouched, {}, true },
        ReadyCase { "eye used", 8, [](GuideFields &f) { f.sharingTried = true; }, {}, true },
        ReadyCase { "eye not used", 8, untouched, {}, false },
        ReadyCase { "finish needs nothing", 9, untouched, {}, true }),
    CaseName());

// ---- buttons, counter and texts per step ----

struct ButtonsCase {
    const char *name;
    // The value as saved, before clamping; `step` below is what the guide makes of it.
    qint64 stored;
    int step;
    // Counts from one, so step 0 reads "01 / 10" and step 9 "10 / 10".
    QString counter;
    GuideSecondary secondary;
    QString primary;
    // True where the main button ends the guide instead of moving to the next step.
    bool completes;
    GuideExtras extras;
    int titleSize;
};

void PrintTo(const ButtonsCase &row, std::ostream *out)
{
    *out << row.name;
}

class GuideButtons : public testing::TestWithParam<ButtonsCase> { };

// Compares the whole column of controls for one stored step. The Back label is the same in every
// row and so is not part of the table.
TEST_P(GuideButtons, matchTheStep)
{
    const ButtonsCase &row = GetParam();
    const GuideState state = stateAt(row.stored);
    EXPECT_EQ(state.step, row.step);
    EXPECT_EQ(state.welcome, row.step == 0);
    EXPECT_EQ(state.counter, row.counter);
    EXPECT_EQ(state.secondary, row.secondary);
    EXPECT_EQ(state.primaryLabel, row.primary);
    EXPECT_EQ(state.primaryCompletes, row.completes);
    EXPECT_EQ(state.extras, row.extras);
    EXPECT_EQ(state.titleSize, row.titleSize);
    EXPECT_EQ(state.backLabel, QStringLiteral("Back"));
}

const QString next = QStringLiteral("Continue");
const QString finish = QStringLiteral("Start using Tesrano");

// The first and last rows store values outside the range. -3 becomes step 0, and 12 becomes step 9
// with the counter 9 + 1 = 10, so their texts match those of a real first and last step.
INSTANTIATE_TEST_SUITE_P(
    Steps, GuideButtons,
    testing::Values(ButtonsCase { "a stored -3 is the welcome screen", -3, 0,
                                  QStringLiteral("01 / 10"), GuideSecondary::none, next, false,
                                  GuideExtras::none, 35 },
                    ButtonsCase { "setup explores", 1, 1, QStringLiteral("02 / 10"),
                                  GuideSecondary::explore, next, false, GuideExtras::permission,
                                  35 },
                    ButtonsCase { "answer skips", 2, 2, QStringLiteral("03 / 10"),
                                  GuideSecondary::skip, next, false, GuideExtras::none, 35 },
                    ButtonsCase { "focus shows the key cap", 3, 3, QStringLiteral("04 / 10"),
                                  GuideSecondary::skip, next, false, GuideExtras::keycap, 35 },
                    ButtonsCase { "move shows the arrows", 4, 4, QStringLiteral("05 / 10"),
                                  GuideSecondary::skip, next, false, GuideExtras::movement, 35 },
                    ButtonsCase { "notes title is smaller", 7, 7, QStringLiteral("08 / 10"),
                                  GuideSecondary::skip, next, false, GuideExtras::none, 31 },
                    ButtonsCase { "sharing still skips", 8, 8, QStringLiteral("09 / 10"),
                                  GuideSecondary::skip, next, false, GuideExtras::none, 35 },
                    ButtonsCase { "finish has Back alone", 9, 9, QStringLiteral("10 / 10"),
                                  GuideSecondary::none, finish, true, GuideExtras::none, 35 },
                    ButtonsCase { "a stored 12 is the finish", 12, 9, QStringLiteral("10 / 10"),
                                  GuideSecondary::none, finish, true, GuideExtras::none, 35 }),
    CaseName());

TEST(GuideState, hintShowsOnlyWhileTheStepIsNotReady)
{
    // A blank keeps the row's height once ready.
    EXPECT_EQ(stateAt(4).hint, QStringLiteral("Move the assistant to continue"));
    // The same step with its task done, so the change of hint comes from readiness alone.
    GuideFields moved;
    moved.moved = true;
    EXPECT_EQ(stateAt(4, moved).hint, QStringLiteral(" "));
    EXPECT_EQ(stateAt(8).hint, QStringLiteral("Try the highlighted control to continue"));
    // Steps 7 and 9 ask for nothing and are ready from the start, so there is no hint to give.
    EXPECT_EQ(stateAt(7).hint, QStringLiteral(" "));
    EXPECT_EQ(stateAt(9).hint, QStringLiteral(" "));
    EXPECT_EQ(stateAt(1).hint, QStringLiteral("You can explore the guide before allowing access."));
}

// Runs with the second picker, which shows that the labels come through the picker and not from a
// fixed language. The counter keeps its Western digits.
TEST(GuideState, arabicTextsComeFromTheArabicColumn)
{
    const GuideState state = guideState({}, { 2, {} }, arabic);
    EXPECT_EQ(state.title, QStringLiteral("إجابة.\nبضغطة Return."));
    EXPECT_EQ(state.primaryLabel, QStringLiteral("متابعة"));
    EXPECT_EQ(state.secondaryLabel, QStringLiteral("تخطي الدليل"));
    EXPECT_EQ(state.backLabel, QStringLiteral("رجوع"));
    EXPECT_EQ(state.counter, QStringLiteral("03 / 10"));
    EXPECT_EQ(guideState({}, { 9, {} }, arabic).primaryLabel,
              QStringLiteral("ابدأ استخدام Tesrano"));
}

TEST(GuideTexts, sharingStepPromisesNoPrivacyThisDesktopCannotGive)
{
    // X11 lets every capture tool see the panel, so the step asks the user to check instead.
    EXPECT_EQ(GuideTexts::title(8, english),
              QStringLiteral("Visible to you.\nCheck before you share."));
    EXPECT_EQ(GuideTexts::title(8, arabic), QStringLiteral("ظاهر لك.\nتحقق قبل أن تشارك."));
}

TEST(GuideTexts, exampleAnswersAreTheWholeTexts)
{
    // Their sizes pin every character of the long texts.
    EXPECT_EQ(GuideTexts::exampleAnswer(english).toUtf8().size(), 288);
    // Sizes are in UTF-8 bytes, not characters: an Arabic letter takes two bytes.
    EXPECT_EQ(GuideTexts::exampleAnswer(arabic).toUtf8().size(), 401);
    const QStringList pieces = GuideRules::pieces(GuideTexts::exampleAnswer(english));
    // Pieces are cut at spaces, so there is one more piece than there are spaces.
    EXPECT_EQ(pieces.size(), GuideTexts::exampleAnswer(english).count(u' ') + 1);
    // Line breaks do not cut: the end of one paragraph and the first word of the next stay one
    // piece, and the blank line between them arrives with it.
    EXPECT_TRUE(pieces.contains(QStringLiteral("decision.**\n\nIn")));
    // Two spaces in a row give an empty piece between them. Dropping it would lose a space when
    // the pieces are put together again.
    EXPECT_EQ(GuideRules::pieces(QStringLiteral("a  b")),
              QStringList({ QStringLiteral("a"), QString(), QStringLiteral("b") }));
}

// ---- step reset ----

struct ResetCase {
    const char *name;
    int step;
    // Has to leave the fields that the guide keeps set as everythingDone sets them, since the test
    // checks those for every row.
    std::function<void(GuideFields &)> before;
    std::function<void(const GuideFields &)> check;
};

void PrintTo(const ResetCase &row, std::ostream *out)
{
    *out << row.name;
}

// Moves the fields away from their starting values, so that a reset of any of them shows. The mix
// is not one a real run would reach: listening, paused and stopped are all true at once.
void everythingDone(GuideFields &f)
{
    f.question = QStringLiteral("typed");
    f.answer = QStringLiteral("answer ");
    f.submittedQuestion = QStringLiteral("asked");
    f.answered = true;
    f.focused = true;
    f.moved = true;
    f.listening = true;
    f.paused = true;
    f.stopped = true;
    f.transcript = true;
    f.sharingTried = true;
    f.elapsed = 12;
    f.position = { 20, -40 };
    f.composerFocused = true;
}

class GuideStepReset : public testing::TestWithParam<ResetCase> { };

// Checks first what holds for every step, then what the row adds. A reset clears the task of the
// step being entered but keeps what was asked, typed and tried before.
TEST_P(GuideStepReset, touchesOnlyItsFields)
{
    const ResetCase &row = GetParam();
    GuideFields fields;
    row.before(fields);
    GuideRules::resetForStep(fields, row.step);
    // The keyboard leaves the replica's composer, but for the step that
    // waits for Return there.
    EXPECT_EQ(fields.composerFocused, row.step == 2);
    // The replica was moved to 20, -40 beforehand, so zero shows that entering a step puts it back
    // in place.
    EXPECT_EQ(fields.position, QSizeF(0, 0));
    // What the whole guide keeps.
    EXPECT_EQ(fields.answered, true);
    EXPECT_EQ(fields.answer, QStringLiteral("answer "));
    EXPECT_EQ(fields.question, QStringLiteral("typed"));
    EXPECT_TRUE(fields.transcript);
    EXPECT_TRUE(fields.sharingTried);
    row.check(fields);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GuideStepReset,
    testing::Values(ResetCase { "entering the answer step waits for Return in the composer", 2,
                                [](GuideFields &f) {
                                    everythingDone(f);
                                    // Cleared beforehand, so the true expected after the reset
                                    // must have been set by it.
                                    f.composerFocused = false;
                                },
                                [](const GuideFields &f) { EXPECT_TRUE(f.focused); } },
                    ResetCase { "entering focus clears focused", 3, everythingDone,
                                [](const GuideFields &f) {
                                    EXPECT_FALSE(f.focused);
                                    // The task of another step stays done.
                                    EXPECT_TRUE(f.moved);
                                } },
                    ResetCase { "entering move clears moved", 4, everythingDone,
                                [](const GuideFields &f) {
                                    EXPECT_FALSE(f.moved);
                                    EXPECT_TRUE(f.focused);
                                } },
                    ResetCase { "entering listening starts the demo from zero", 5, everythingDone,
                                [](const GuideFields &f) {
                                    EXPECT_FALSE(f.listening);
                                    EXPECT_FALSE(f.paused);
                                    EXPECT_FALSE(f.stopped);
                                    // Elapsed was 12, so the demo truly starts over here; entering
                                    // step 7 leaves the 12 as it is.
                                    EXPECT_EQ(f.elapsed, 0);
                                } },
                    ResetCase { "entering controls starts listening", 6,
                                [](GuideFields &f) {
                                    everythingDone(f);
                                    // With neither stopped nor listening set, entering step 6 has
                                    // to start the demo itself.
                                    f.stopped = false;
                                    f.listening = false;
                                },
                                [](const GuideFields &f) { EXPECT_TRUE(f.listening); } },
                    ResetCase { "re-entering controls after stop stays stopped", 6,
                                [](GuideFields &f) {
                                    everythingDone(f);
                                    // Here `stopped` is still true from everythingDone. It wins
                                    // over the automatic start, so someone who comes back finds
                                    // the task still done.
                                    f.listening = false;
                                },
                                [](const GuideFields &f) {
                                    EXPECT_FALSE(f.listening);
                                    EXPECT_TRUE(f.stopped);
                                } },
                    ResetCase { "entering notes stops listening", 7, everythingDone,
                                [](const GuideFields &f) {
                                    EXPECT_FALSE(f.listening);
                                    EXPECT_EQ(f.elapsed, 12);
                                } },
                    ResetCase { "entering finish keeps the demo", 9, everythingDone,
                                [](const GuideFields &f) {
                                    // The last step has no task of its own, so nothing of the demo
                                    // is cleared.
                                    EXPECT_TRUE(f.listening);
                                    EXPECT_TRUE(f.focused);
                                } }),
    CaseName());

// ---- shortcuts by action and step ----

struct ShortcutCase {
    const char *name;
    ShortcutAction action;
    int step;
    std::function<void(GuideFields &)> before;
    // The expected return value: whether the action meant anything on this step.
    bool changes;
    std::function<void(const GuideFields &)> check;
};

void PrintTo(const ShortcutCase &row, std::ostream *out)
{
    *out << row.name;
}

class GuideShortcut : public testing::TestWithParam<ShortcutCase> { };

// A refused action must not only return false but also leave the fields alone, so those an action
// could touch are compared with a copy taken beforehand.
TEST_P(GuideShortcut, turnsIntoProgress)
{
    const ShortcutCase &row = GetParam();
    GuideFields fields;
    row.before(fields);
    // Copied after the row's preparation, so that this preparation does not count as a change.
    const GuideFields before = fields;
    // "Q?" plays the example question, which takes the place of an empty input.
    EXPECT_EQ(GuideRules::handleShortcut(fields, row.step, row.action, QStringLiteral("Q?")),
              row.changes);
    if (!row.changes) {
        EXPECT_EQ(fields.focused, before.focused);
        EXPECT_EQ(fields.position, before.position);
        EXPECT_EQ(fields.answerRequest, before.answerRequest);
        EXPECT_EQ(fields.paused, before.paused);
        EXPECT_EQ(fields.stopped, before.stopped);
    }
    row.check(fields);
}

// For rows where the comparison with the earlier copy says enough.
const auto nothing = [](const GuideFields &) {};
// A demo that is running and not paused.
const auto listening = [](GuideFields &f) { f.listening = true; };

// Actions are bound to their step: focus and toggle to 3, the arrows to 4, pause and stop to 6,
// ask to 2. The rows named "elsewhere" or "another step" show that the same key does nothing
// outside it.
INSTANTIATE_TEST_SUITE_P(
    Actions, GuideShortcut,
    testing::Values(
        ShortcutCase { "focus on step 3 focuses", ShortcutAction::focus, 3, untouched, true,
                       [](const GuideFields &f) {
                           EXPECT_TRUE(f.focused);
                           // The shortcut both completes the task and puts the keyboard in the
                           // replica's composer.
                           EXPECT_TRUE(f.composerFocused);
                       } },
        ShortcutCase { "toggle on step 3 focuses", ShortcutAction::toggle, 3, untouched, true,
                       [](const GuideFields &f) { EXPECT_TRUE(f.focused); } },
        ShortcutCase { "focus elsewhere does nothing", ShortcutAction::focus, 2, untouched, false,
                       nothing },
        ShortcutCase { "ask on step 2 submits the example question", ShortcutAction::ask, 2,
                       untouched, true,
                       [](const GuideFields &f) {
                           EXPECT_TRUE(f.answered);
                           EXPECT_EQ(f.submittedQuestion, QStringLiteral("Q?"));
                       } },
        ShortcutCase { "ask elsewhere does nothing", ShortcutAction::ask, 3, untouched, false,
                       nothing },
        ShortcutCase {
            "ask while streaming does nothing", ShortcutAction::ask, 2,
            [](GuideFields &f) {
                f.answered = true;
                f.streaming = true;
                // The draft typed during the stream has to survive the refused ask.
                f.question = QStringLiteral("kept");
            },
            false, [](const GuideFields &f) { EXPECT_EQ(f.question, QStringLiteral("kept")); } },
        ShortcutCase { "ask trims the typed question", ShortcutAction::ask, 2,
                       [](GuideFields &f) { f.question = QStringLiteral("  Why me?\n"); }, true,
                       [](const GuideFields &f) {
                           // Trimming takes line breaks as well as spaces, so the newline at the
                           // end goes too. A text of blanks alone is then empty and gives way to
                           // the example.
                           EXPECT_EQ(f.submittedQuestion, QStringLiteral("Why me?"));
                           EXPECT_TRUE(f.question.isEmpty());
                       } },
        ShortcutCase {
            "blank question becomes the example", ShortcutAction::ask, 2,
            [](GuideFields &f) { f.question = QStringLiteral(" \n "); }, true,
            [](const GuideFields &f) { EXPECT_EQ(f.submittedQuestion, QStringLiteral("Q?")); } },
        ShortcutCase { "pause while listening pauses", ShortcutAction::pause, 6, listening, true,
                       [](const GuideFields &f) { EXPECT_TRUE(f.paused); } },
        ShortcutCase { "pause twice resumes", ShortcutAction::pause, 6,
                       [](GuideFields &f) {
                           f.listening = true;
                           f.paused = true;
                       },
                       true, [](const GuideFields &f) { EXPECT_FALSE(f.paused); } },
        ShortcutCase { "pause once stopped does nothing", ShortcutAction::pause, 6,
                       [](GuideFields &f) { f.stopped = true; }, false, nothing },
        ShortcutCase { "pause on another step does nothing", ShortcutAction::pause, 5, listening,
                       false, nothing },
        ShortcutCase { "stop while paused stops", ShortcutAction::stop, 6,
                       [](GuideFields &f) {
                           // Stop works from the paused state too, so nobody has to resume first.
                           f.listening = true;
                           f.paused = true;
                       },
                       true,
                       [](const GuideFields &f) {
                           EXPECT_TRUE(f.stopped);
                           EXPECT_FALSE(f.listening);
                       } },
        ShortcutCase { "stop when not listening still stops", ShortcutAction::stop, 6, untouched,
                       true, [](const GuideFields &f) { EXPECT_TRUE(f.stopped); } },
        ShortcutCase { "stop on step 5 does nothing", ShortcutAction::stop, 5, listening, false,
                       nothing },
        ShortcutCase { "left moves 20", ShortcutAction::left, 4, untouched, true,
                       [](const GuideFields &f) {
                           // One press is 20 units to the left, inside the limit of 24, so it is
                           // not cut.
                           EXPECT_EQ(f.position, QSizeF(-20, 0));
                           EXPECT_TRUE(f.moved);
                       } },
        ShortcutCase { "right at the edge still counts as a move", ShortcutAction::right, 4,
                       [](GuideFields &f) {
                           // Already at the right limit: 24 + 20 = 44 is cut back to 24. The press
                           // still counts, or someone whose replica stands at the edge would get
                           // no credit for the right key.
                           f.position = { 24, 0 };
                       },
                       true,
                       [](const GuideFields &f) {
                           EXPECT_EQ(f.position, QSizeF(24, 0));
                           EXPECT_TRUE(f.moved);
                       } },
        ShortcutCase { "up moves up", ShortcutAction::up, 4, untouched, true,
                       [](const GuideFields &f) { EXPECT_EQ(f.position, QSizeF(0, -20)); } },
        ShortcutCase { "down moves down", ShortcutAction::down, 4, untouched, true,
                       [](const GuideFields &f) { EXPECT_EQ(f.position, QSizeF(0, 20)); } },
        ShortcutCase { "arrows elsewhere do nothing", ShortcutAction::left, 3, untouched, false,
                       [](const GuideFields &f) { EXPECT_FALSE(f.moved); } }),
    CaseName());

// The first press gives 20, the second would give 40 and is cut to 24, and the others stay there.
// Without a cut the result would be 100.
TEST(GuideRules, fivePressesOfRightStopAtTheEdge)
{
    GuideFields fields;
    for (int i = 0; i < 5; ++i)
        GuideRules::handleShortcut(fields, 4, ShortcutAction::right, QString());
    EXPECT_EQ(fields.position, QSizeF(24, 0));
}

// The box is even sideways, -24 to 24, but not in height, where -65 is the limit upwards and 85
// downwards. Each axis is cut by itself: -30, 90 becomes -24, 85, and a point inside stays as it
// is.
TEST(GuideRules, clampKeepsTheReplicaInsideItsBox)
{
    struct Case {
        QSizeF in;
        QSizeF out;
    };
    for (const Case &c : std::vector<Case> {
             { { 200, 200 }, { 24, 85 } },
             { { 0, -200 }, { 0, -65 } },
             { { -30, 90 }, { -24, 85 } },
             { { 10, -12 }, { 10, -12 } },
         })
        EXPECT_EQ(GuideRules::clamp(c.in), c.out) << c.in.width() << "," << c.in.height();
}

struct DragCase {
    const char *name;
    QSizeF position;
    // The raw way the pointer went, before any limit.
    QSizeF travel;
    // Where the replica is drawn during the drag, that is its position plus the translation.
    QSizeF during;
    QSizeF after;
    bool moved;
};

void PrintTo(const DragCase &row, std::ostream *out)
{
    *out << row.name;
}

class GuideDrag : public testing::TestWithParam<DragCase> { };

// While the drag lasts the travel is held in `translation` and the position stays put. The release
// moves it into the position, clears the translation and decides whether the drag counts as a
// move.
TEST_P(GuideDrag, showsTheClampedTravelAndSettlesOnTheClampedSum)
{
    const DragCase &row = GetParam();
    GuideFields fields;
    fields.position = row.position;
    GuideRules::dragChanged(fields, row.travel);
    EXPECT_EQ(fields.position + fields.translation, row.during);
    // Not yet true, however far the pointer went; a step must not complete in the middle of a
    // drag.
    EXPECT_FALSE(fields.moved);
    GuideRules::dragEnded(fields, row.travel);
    EXPECT_EQ(fields.position, row.after);
    EXPECT_EQ(fields.translation, QSizeF(0, 0));
    EXPECT_EQ(fields.moved, row.moved);
}

// A drag counts from 8 units on, adding both axes without their signs: 5 + 3 = 8 counts, 4 + 3.9 =
// 7.9 does not, though the replica still shifts. In the last row the travel of 30 is cut to 24 and
// drawn at 24 + 24 = 48, then the release settles at 24. It counts because the raw travel is
// judged, not the distance gained.
INSTANTIATE_TEST_SUITE_P(
    Steps, GuideDrag,
    testing::Values(
        DragCase { "exactlyEightMoves", { 0, 0 }, { 5, -3 }, { 5, -3 }, { 5, -3 }, true },
        DragCase { "sevenPointNineDoesNot", { 0, 0 }, { 4, 3.9 }, { 4, 3.9 }, { 4, 3.9 }, false },
        DragCase {
            "farDownRightStopsAtTheCorner", { 0, 0 }, { 200, 200 }, { 24, 85 }, { 24, 85 }, true },
        DragCase { "farUpStopsAtTheTop", { 0, 0 }, { 0, -200 }, { 0, -65 }, { 0, -65 }, true },
        DragCase {
            "absorbedByTheBoxStillCounts", { 24, 0 }, { 30, 0 }, { 48, 0 }, { 24, 0 }, true }),
    CaseName());

// The return value tells whether the second was counted. Of the three calls just the middle one
// finds the demo listening and not paused, so elapsed ends at 1.
TEST(GuideRules, timerCountsOnlyWhileListeningAndNotPaused)
{
    GuideFields fields;
    EXPECT_FALSE(GuideRules::tick(fields));
    fields.listening = true;
    EXPECT_TRUE(GuideRules::tick(fields));
    fields.paused = true;
    EXPECT_FALSE(GuideRules::tick(fields));
    EXPECT_EQ(fields.elapsed, 1);
}

// Names have to turn back into the value they came from. A name that belongs to no value gives an
// empty optional and not some default.
TEST(GuideState, enumNamesRoundTrip)
{
    for (auto value : { GuideSecondary::none, GuideSecondary::explore, GuideSecondary::skip })
        EXPECT_EQ(guideSecondaryFromString(toString(value)), value);
    for (auto value :
         { GuideExtras::none, GuideExtras::permission, GuideExtras::keycap, GuideExtras::movement })
        EXPECT_EQ(guideExtrasFromString(toString(value)), value);
    EXPECT_EQ(guideExtrasFromString(QStringLiteral("cluster")), std::nullopt);
}

TEST(ReducedMotion, isAskedForByTheVariable)
{
    struct Case {
        // Null means that the variable is not set at all, which is a different case from an empty
        // value.
        const char *value;
        bool reduced;
    };
    for (const Case &c : std::vector<Case> {
             { nullptr, false }, { "", false }, { "0", false }, { "1", true }, { "yes", true } }) {
        // Built by hand, so the result does not depend on the environment the tests run in.
        QProcessEnvironment environment;
        if (c.value)
            environment.insert(QStringLiteral("TESRANO_REDUCE_MOTION"),
                               QString::fromLatin1(c.value));
        // Unset, empty and "0" leave motion on, while "1" and "yes" reduce it.
        EXPECT_EQ(reducedMotionRequested(environment), c.reduced) << (c.value ? c.value : "unset");
    }
}

} // namespace
