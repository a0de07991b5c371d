/*
 * Checks how toolbarState turns a ToolbarInput and a Translate into what the toolbar shows. A
 * table runs session phases and flags through it and compares the controls, the answer button, the
 * listening button and the chevron. Separate tests cover the exclusion eye, the page a snapshot
 * leads to, the translated names and the tools menu. Each state is computed afresh from its input,
 * so a changed input shows only after another call.
 */
#include "overlay/toolbar/ToolbarState.h"

#include "EventLoopWaits.h"
#include "OverlayTranslations.h"

#include <gtest/gtest.h>

namespace {

// One input and the values expected for it. The rows are filled by position, so a field moved or
// added among the neighbouring bools shifts the meaning of each row without a compile error.
struct ToolbarCase {
    // Used as the test's name too, so it must be unique and free of spaces and punctuation.
    const char *name;
    ToolbarInput input;
    bool controlsShown;
    bool answerNowEnabled;
    const char *answerNowText;
    bool listeningAccent;
    bool spinner;
    const char *listeningName;
    bool chevronShown;
    bool chevronUp;
};

// The defaults describe a quiet toolbar with no answer, so a row names only what differs. The
// flags are positional: in(SessionPhase::idle, false, false, true, false, true) sets nothing but
// preparing.
ToolbarInput in(SessionPhase phase, bool busy = false, bool check = false, bool answerEmpty = true,
                bool collapsed = false, bool preparing = false)
{
    ToolbarInput input;
    input.phase = phase;
    input.busy = busy;
    input.answerCheckInProgress = check;
    input.answerEmpty = answerEmpty;
    input.answerCollapsed = collapsed;
    input.preparingListening = preparing;
    return input;
}

class ToolbarTable : public testing::TestWithParam<ToolbarCase> { };

TEST_P(ToolbarTable, FollowsTheSession)
{
    const ToolbarCase &row = GetParam();
    // English is enough here, as the rows test the choice of text and not its translation.
    const ToolbarState state = toolbarState(row.input, english);
    EXPECT_EQ(state.sessionControlsShown, row.controlsShown);
    EXPECT_EQ(state.answerNowEnabled, row.answerNowEnabled);
    // Read as UTF-8 because the thinking text ends in an ellipsis, which is not ASCII.
    EXPECT_EQ(state.answerNowText, QString::fromUtf8(row.answerNowText));
    EXPECT_EQ(state.listeningAccent, row.listeningAccent);
    EXPECT_EQ(state.listeningSpinner, row.spinner);
    EXPECT_EQ(state.listeningAccessibleName, QString::fromUtf8(row.listeningName));
    EXPECT_EQ(state.chevronShown, row.chevronShown);
    EXPECT_EQ(state.chevronUp, row.chevronUp);
}

// Short names keep the rows readable; string literals live as long as the program, so the rows may
// keep bare pointers to them.
constexpr const char *now = "Answer now";
constexpr const char *thinking = "Thinking…";
constexpr const char *pauseName = "Pause listening";
constexpr const char *startName = "Start listening";

// The session controls are missing only for idle, completed and failed. Answering needs listening
// or paused, with neither busy nor a check running; a check also changes the text to Thinking….
// Listening and reconnecting take the accent and the pause name, while starting or preparing
// spins. The chevron depends on the answer alone: it is absent when the answer is empty, even if
// collapsed is set, and points up only for a collapsed answer. So the row with busy, check, an
// answer and collapsed expects Thinking…, a disabled button and an upward chevron.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolbarTable,
    testing::Values(
        ToolbarCase { "IdleHasNoSessionControls", in(SessionPhase::idle), false, false, now, false,
                      false, startName, false, false },
        ToolbarCase { "CompletedHasNoSessionControls", in(SessionPhase::completed), false, false,
                      now, false, false, startName, false, false },
        ToolbarCase { "FailedHasNoSessionControls", in(SessionPhase::failed), false, false, now,
                      false, false, startName, false, false },
        ToolbarCase { "StartingSpinsAndCannotAnswer", in(SessionPhase::starting), true, false, now,
                      false, true, startName, false, false },
        ToolbarCase { "ListeningAnswersInAccent", in(SessionPhase::listening), true, true, now,
                      true, false, pauseName, false, false },
        ToolbarCase { "PausedAnswersInSecondary", in(SessionPhase::paused), true, true, now, false,
                      false, startName, false, false },
        ToolbarCase { "ReconnectingHearsButCannotAnswer", in(SessionPhase::reconnecting), true,
                      false, now, true, false, pauseName, false, false },
        ToolbarCase { "StoppingCannotAnswer", in(SessionPhase::stopping), true, false, now, false,
                      false, startName, false, false },
        ToolbarCase { "FinalizingCannotAnswer", in(SessionPhase::finalizing), true, false, now,
                      false, false, startName, false, false },
        ToolbarCase { "BusyDisablesAnswerNow", in(SessionPhase::listening, true), true, false, now,
                      true, false, pauseName, false, false },
        ToolbarCase { "CheckReadsThinkingAndDisables", in(SessionPhase::paused, false, true), true,
                      false, thinking, false, false, startName, false, false },
        ToolbarCase { "PreparingSpinsWhileIdle",
                      in(SessionPhase::idle, false, false, true, false, true), false, false, now,
                      false, true, startName, false, false },
        ToolbarCase { "AnswerShownOffersCollapse", in(SessionPhase::idle, false, false, false),
                      false, false, now, false, false, startName, true, false },
        ToolbarCase { "CollapsedAnswerOffersExpand",
                      in(SessionPhase::listening, true, true, false, true), true, false, thinking,
                      true, false, pauseName, true, true },
        ToolbarCase { "NoChevronWithoutAnswerEvenCollapsed",
                      in(SessionPhase::idle, false, false, true, true), false, false, now, false,
                      false, startName, false, false }),
    [](const testing::TestParamInfo<ToolbarCase> &info) { return std::string(info.param.name); });

// The eye shows what was requested, and the tip has to say in both languages that other sharing
// tools can still see the panel. That must hold with the request on as well as off.
TEST(ToolbarState, ExclusionEyeNeverClaimsThePanelIsHidden)
{
    for (const bool requested : { false, true }) {
        ToolbarInput input;
        input.exclusionRequested = requested;
        const ToolbarState en = toolbarState(input, english);
        const ToolbarState ar = toolbarState(input, arabic);
        EXPECT_EQ(en.exclusionOn, requested);
        EXPECT_EQ(en.exclusionValue, requested ? QStringLiteral("On") : QStringLiteral("Off"));
        // Compared with the English state rather than a fixed word, so the Arabic toolbar must
        // read On or Off too.
        EXPECT_EQ(ar.exclusionValue, en.exclusionValue) << "never translated";
        EXPECT_EQ(en.exclusionAccessibleName, QStringLiteral("Exclude from screen sharing"));
        EXPECT_TRUE(en.exclusionTip.contains(
            QStringLiteral("other sharing tools can still see this panel")))
            << en.exclusionTip.toStdString();
        EXPECT_TRUE(
            ar.exclusionTip.contains(QStringLiteral("ما زال بإمكان أدوات المشاركة الأخرى رؤية")));
        // These phrases must be absent from the tips for either request.
        EXPECT_FALSE(en.exclusionTip.contains(QStringLiteral("visible to you")));
        EXPECT_FALSE(ar.exclusionTip.contains(QStringLiteral("ظاهر لك")));
    }
    // Left at its defaults, so the two tips can differ only if exclusion is not requested by
    // default.
    ToolbarInput off;
    ToolbarInput on;
    on.exclusionRequested = true;
    EXPECT_NE(toolbarState(off, english).exclusionTip, toolbarState(on, english).exclusionTip);
}

TEST(ToolbarState, NamesPagesAndLanguage)
{
    ToolbarInput input;
    // With no screen source chosen the snapshot leads to the sources page, the same word that the
    // Sources entry of the menu carries below.
    EXPECT_EQ(toolbarState(input, english).snapshotPage, QStringLiteral("sources"));
    // The input stays changed from here on, so the states below are also built with a source
    // selected.
    input.screenSourceSelected = true;
    EXPECT_TRUE(toolbarState(input, english).snapshotPage.isEmpty())
        << "a selected source is captured";

    const ToolbarState en = toolbarState(input, english);
    EXPECT_EQ(en.settingsAccessibleName, QStringLiteral("Tesrano · Settings"));
    // Only the part after the dot is translated; the name before it stays as it is.
    EXPECT_EQ(toolbarState(input, arabic).settingsAccessibleName,
              QStringLiteral("Tesrano · الإعدادات"));
    // Compared as a whole, so order, texts and second values all count. The fourth entry must
    // equal a default-built one, and the last has a text but an empty second value.
    const std::array<ToolsMenuEntry, 5> menu {
        ToolsMenuEntry { QStringLiteral("Prepare interview"), QStringLiteral("prepare") },
        ToolsMenuEntry { QStringLiteral("Sources"), QStringLiteral("sources") },
        ToolsMenuEntry { QStringLiteral("Shortcuts"), QStringLiteral("shortcuts") },
        ToolsMenuEntry {},
        ToolsMenuEntry { QStringLiteral("Screen-sharing details"), {} },
    };
    EXPECT_EQ(en.toolsMenu, menu);
    EXPECT_EQ(en.historyText, QStringLiteral("History"));
    EXPECT_EQ(en.stopTip, QStringLiteral("Stop listening"));
}

} // namespace
