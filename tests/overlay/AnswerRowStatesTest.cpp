// The pure states of the composer, the status line and the answer area.

#include "CaseName.h"

#include "overlay/answer/AnswerAreaState.h"
#include "overlay/answer/ComposerState.h"
#include "overlay/toolbar/StatusLineState.h"

#include <gtest/gtest.h>

namespace {

// A Translate gets the English and the Arabic text and picks one. These two stand in for the
// interface language, so the states can be tested without a model or a locale.
const Translate english = [](const QString &text, const QString &) { return text; };
const Translate arabic = [](const QString &, const QString &text) { return text; };

// One row of the table: the inputs and what the composer should make of them. An empty errorLine
// means the composer shows no error, even if the inputs hold one.
struct ComposerCase {
    std::string name;
    ComposerInputs inputs;
    bool placeholderVisible;
    bool cancels;
    QString icon;
    QString label;
    std::optional<QString> errorLine;
};

class Composer : public testing::TestWithParam<ComposerCase> { };

// The state is computed from the inputs alone, so no widget or application is needed. The field's
// label and placeholder text do not depend on the inputs and are checked for every row; whether
// the placeholder is visible is a separate value.
TEST_P(Composer, ShowsPlaceholderButtonAndErrorLine)
{
    const ComposerCase &row = GetParam();
    const ComposerState state = ComposerState::from(row.inputs, english);

    EXPECT_EQ(state.placeholderVisible, row.placeholderVisible);
    EXPECT_EQ(state.cancels, row.cancels);
    EXPECT_EQ(state.buttonIcon, row.icon);
    EXPECT_EQ(state.buttonLabel, row.label);
    EXPECT_EQ(state.errorLine, row.errorLine);
    EXPECT_EQ(state.fieldLabel, QStringLiteral("Question"));
    EXPECT_EQ(state.placeholder, QStringLiteral("Ask about your interview…"));
}

const QString failure = QStringLiteral("The answer service is unavailable.");

// Each row changes as little as possible from the default inputs, so a failure points to one
// input. The placeholder goes by the raw prompt: three spaces already hide it. The last two rows
// differ only in whether the answer area is expanded, which decides if the composer still shows
// the error.
INSTANTIATE_TEST_SUITE_P(
    Rows, Composer,
    testing::Values(ComposerCase { "empty prompt shows the placeholder and asks",
                                   {},
                                   true,
                                   false,
                                   "arrow.turn.down.left",
                                   "Ask",
                                   std::nullopt },
                    ComposerCase { "one typed character hides the placeholder",
                                   { .prompt = QStringLiteral("W") },
                                   false,
                                   false,
                                   "arrow.turn.down.left",
                                   "Ask",
                                   std::nullopt },
                    ComposerCase { "a prompt of spaces hides the placeholder",
                                   { .prompt = QStringLiteral("   ") },
                                   false,
                                   false,
                                   "arrow.turn.down.left",
                                   "Ask",
                                   std::nullopt },
                    ComposerCase { "busy turns the button into cancel",
                                   { .busy = true },
                                   true,
                                   true,
                                   "stop.fill",
                                   "Cancel answer",
                                   std::nullopt },
                    ComposerCase { "an error shows while the answer area is hidden",
                                   { .error = failure },
                                   true,
                                   false,
                                   "arrow.turn.down.left",
                                   "Ask",
                                   failure },
                    ComposerCase { "the answer area takes the error over",
                                   { .error = failure, .expanded = true },
                                   true,
                                   false,
                                   "arrow.turn.down.left",
                                   "Ask",
                                   std::nullopt }),
    CaseName());

// Busy is set so that the label of the cancelling button is covered too. The table's tests run as
// "Rows/Composer", so this plain test can use the bare name without clashing with the fixture
// class.
TEST(Composer, TextsFollowTheInterfaceLanguage)
{
    const ComposerState state = ComposerState::from({ .busy = true }, arabic);
    EXPECT_EQ(state.placeholder, QStringLiteral("اسأل عن مقابلتك…"));
    EXPECT_EQ(state.buttonLabel, QStringLiteral("إلغاء الإجابة"));
    EXPECT_EQ(state.fieldLabel, QStringLiteral("السؤال"));
}

// The message is the text on the line and accentDot the colour of its dot. They are listed
// separately because a message can replace the text without changing the dot.
struct StatusCase {
    std::string name;
    StatusLineInputs inputs;
    QString message;
    bool accentDot;
};

class Status : public testing::TestWithParam<StatusCase> { };

// The inputs of several rows satisfy more than one rule, so the expected text also fixes which of
// them wins.
TEST_P(Status, TakesTheFirstRuleThatHolds)
{
    const StatusLineState state = StatusLineState::from(GetParam().inputs, english);
    EXPECT_EQ(state.message, GetParam().message);
    EXPECT_EQ(state.accentDot, GetParam().accentDot);
}

const QString unavailable = QStringLiteral("Microphone unavailable");

// The rows set the order: a message first, then preparing or starting, then paused, then the other
// phases. The dot goes by the phase and not by the text: it is accented while listening or
// reconnecting, even under a message, and plain otherwise. Rows that name no tracks take the
// default, which reads as both sources.
INSTANTIATE_TEST_SUITE_P(
    Rows, Status,
    testing::Values(
        StatusCase { "a message beats every phase while listening",
                     { unavailable, true, SessionPhase::listening },
                     unavailable,
                     true },
        StatusCase { "a message without a session has a secondary dot",
                     { unavailable, false, SessionPhase::idle },
                     unavailable,
                     false },
        StatusCase {
            "preparing reads connecting", { {}, true, SessionPhase::idle }, "Connecting…", false },
        StatusCase { "starting reads connecting",
                     { {}, false, SessionPhase::starting },
                     "Connecting…",
                     false },
        StatusCase {
            "preparing beats paused", { {}, true, SessionPhase::paused }, "Connecting…", false },
        StatusCase { "paused", { {}, false, SessionPhase::paused }, "Paused", false },
        StatusCase { "listening",
                     { {}, false, SessionPhase::listening },
                     "Listening to you and computer audio",
                     true },
        StatusCase { "only the microphone is heard",
                     { {}, false, SessionPhase::listening, { Track::microphone } },
                     "Listening to you",
                     true },
        StatusCase { "only computer audio is heard",
                     { {}, false, SessionPhase::listening, { Track::system } },
                     "Listening to computer audio",
                     true },
        StatusCase { "reconnecting still listens",
                     { {}, false, SessionPhase::reconnecting },
                     "Listening to you and computer audio",
                     true },
        StatusCase {
            "stopping finishes", { {}, false, SessionPhase::stopping }, "Finishing…", false },
        StatusCase {
            "finalizing finishes", { {}, false, SessionPhase::finalizing }, "Finishing…", false }),
    CaseName());

// Both calls have the same phase and language and differ only in the message. The phase gets its
// Arabic text, while the message arrives as finished text and passes through untranslated.
TEST(Status, PhaseTextsFollowTheInterfaceLanguageButMessagesStayVerbatim)
{
    EXPECT_EQ(StatusLineState::from({ {}, false, SessionPhase::paused }, arabic).message,
              QStringLiteral("متوقف مؤقتًا"));
    EXPECT_EQ(StatusLineState::from({ unavailable, false, SessionPhase::paused }, arabic).message,
              unavailable);
}

// The four flags are what should be seen for the inputs: the example tag, the progress sign, a
// usable copy button and the placeholder.
struct HeaderCase {
    std::string name;
    AnswerAreaInputs inputs;
    bool example;
    bool progress;
    bool copyEnabled;
    bool placeholder;
};

class Header : public testing::TestWithParam<HeaderCase> { };

// The tag and the placeholder are optional texts, and only their presence is checked here. The
// text to copy has to be the answer as it came, Markdown signs included, also while it is still
// streaming.
TEST_P(Header, ShowsExampleProgressCopyAndPlaceholder)
{
    const AnswerAreaState state = AnswerAreaState::from(GetParam().inputs, english);
    EXPECT_EQ(state.title, QStringLiteral("SUGGESTED ANSWER"));
    EXPECT_EQ(state.exampleTag.has_value(), GetParam().example);
    EXPECT_EQ(state.progress, GetParam().progress);
    EXPECT_EQ(state.copyEnabled, GetParam().copyEnabled);
    EXPECT_EQ(state.placeholder.has_value(), GetParam().placeholder);
    EXPECT_EQ(state.copyText, GetParam().inputs.answer);
}

const QString partial = QStringLiteral("## Plan\n- one");

// Copying and the placeholder depend on the answer text alone: as soon as some has arrived,
// copying is on and the placeholder gone, even while busy. Progress shows for a busy model or for
// an automatic suggestion that streams without one. Either of the two example inputs is enough for
// the tag.
INSTANTIATE_TEST_SUITE_P(
    Rows, Header,
    testing::Values(
        HeaderCase { "waiting for the first piece", { .busy = true }, false, true, false, true },
        HeaderCase { "streaming copies what arrived",
                     { .answer = partial, .busy = true },
                     false,
                     true,
                     true,
                     false },
        HeaderCase { "an automatic suggestion streams",
                     { .answer = partial, .automaticAnswerStreaming = true },
                     false,
                     true,
                     true,
                     false },
        HeaderCase { "finished", { .answer = partial }, false, false, true, false },
        HeaderCase { "the guide's example",
                     { .answer = partial, .tutorialDemo = true },
                     true,
                     false,
                     true,
                     false },
        HeaderCase { "an example record",
                     { .answer = partial, .currentIsExample = true },
                     true,
                     false,
                     true,
                     false }),
    CaseName());

TEST(AnswerArea, CurrentTurnFollowsTheEarlierOnesInOrder)
{
    const OverlayTurn first(QStringLiteral("Why us?"), QStringLiteral("Because."));
    // An automatic answer has no question. Such a turn still has to be kept in the list, in its
    // place and with the question left empty.
    const OverlayTurn second(QString(), QStringLiteral("An automatic answer."));
    const QUuid id = QUuid::createUuid();
    // Neither busy nor an answer is set, yet the placeholder is expected below: the missing answer
    // text is enough for it.
    const AnswerAreaState state
        = AnswerAreaState::from({ .conversation = { first, second },
                                  .answerQuestion = QStringLiteral("Why this role?"),
                                  .answerTurnID = id,
                                  .error = QStringLiteral("Response incomplete.") },
                                arabic);

    // Compares identity, question and answer of each turn, in order. The extra parentheses are
    // needed because the macro would otherwise split its arguments at the commas inside the
    // braces.
    EXPECT_EQ(state.earlierTurns,
              (QList<AnswerTurnView> { { first.id(), first.question(), first.answer() },
                                       { second.id(), second.question(), second.answer() } }));
    // The current turn takes the identity handed in, not one of its own making, so a change of
    // turn can be recognised by it.
    EXPECT_EQ(state.current, (AnswerTurnView { id, QStringLiteral("Why this role?"), {} }));
    EXPECT_EQ(state.placeholder, QStringLiteral("جارٍ تحضير إجابتك…"));
    EXPECT_EQ(state.questionPrefix, QStringLiteral("سؤالك: "));
    EXPECT_EQ(state.latestTitle, QStringLiteral("الأحدث"));
    // Like a status message, the error is not translated: it stays English under the Arabic
    // interface.
    EXPECT_EQ(state.error, QStringLiteral("Response incomplete."));
}

// The three numbers share one vertical scale: how far the view is scrolled, how high it is and
// where the content ends.
struct BottomCase {
    std::string name;
    int offset;
    int visible;
    int contentEnd;
    bool atBottom;
};

class Bottom : public testing::TestWithParam<BottomCase> { };

// The distance left below the view is the content's end less offset and height, and up to 40 still
// counts as the bottom.
TEST_P(Bottom, HoldsWithinFortyOfTheEnd)
{
    EXPECT_EQ(answerAtBottom(GetParam().offset, GetParam().visible, GetParam().contentEnd),
              GetParam().atBottom);
}

// Worked through: 274 - 234 leaves exactly 40 and holds, 275 leaves 41 and does not. Scrolled to
// 500, the view ends at 734 and 760 is 26 away; at 400 it ends at 634, with 126 to go. Content
// shorter than the view gives a negative distance, which holds too.
INSTANTIATE_TEST_SUITE_P(
    Rows, Bottom,
    testing::Values(BottomCase { "content shorter than the view", 0, 234, 120, true },
                    BottomCase { "end exactly forty below", 0, 234, 274, true },
                    BottomCase { "end forty-one below", 0, 234, 275, false },
                    BottomCase { "scrolled down to it", 500, 234, 760, true },
                    BottomCase { "scrolled up from it", 400, 234, 760, false }),
    CaseName());

} // namespace
