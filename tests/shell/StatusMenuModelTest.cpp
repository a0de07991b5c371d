// The status item's title, tooltip and rows over every phase and both
// states of the capture-exclusion request.

#include "shell/StatusMenuModel.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a session phase with one state of the exclusion request, and the generator below
// crosses the two so that no combination is left out. The parameterized test builds a model from
// each pair and compares its title, tooltip and rows with values worked out from the pair alone.
// The routing test then takes a single idle model and checks which action each row carries, and
// that every action survives a trip through its string form.
struct PhaseCase {
    SessionPhase phase;
    bool excluded;
};

class StatusMenuModelTest : public ::testing::TestWithParam<PhaseCase> { };

// Adds two rows per phase, the false one first, so a phase added to allSessionPhases is covered
// without touching this test.
std::vector<PhaseCase> everyPhaseAndExclusion()
{
    std::vector<PhaseCase> rows;
    for (const SessionPhase phase : allSessionPhases) {
        rows.push_back({ phase, false });
        rows.push_back({ phase, true });
    }
    return rows;
}

} // namespace

TEST_P(StatusMenuModelTest, titleRowsAndCheckMarkFollowTheModel)
{
    const auto [phase, excluded] = GetParam();
    // The text differs for each phase, so a tooltip or first row that did not come from the status
    // argument would fail the comparison.
    const QString status = QStringLiteral("status of ") + toString(phase);
    const StatusMenuModel menu
        = StatusMenuModel::of(phase, status, AssistantPresentation(excluded));

    // Only these two phases put the dot in the title; a paused session, for example, must show the
    // plain name.
    const bool recording = phase == SessionPhase::listening || phase == SessionPhase::reconnecting;
    EXPECT_EQ(menu.recording, recording);
    EXPECT_EQ(menu.title, recording ? QStringLiteral("● Tesrano") : QStringLiteral("Tesrano"));
    EXPECT_EQ(menu.tooltip, status);

    // Eleven is the status row, one separator and nine actions. The check is fatal because the
    // lines below index into the rows.
    ASSERT_EQ(menu.rows.size(), 11);
    EXPECT_EQ(menu.rows[0].title, status);
    EXPECT_FALSE(menu.rows[0].enabled);
    EXPECT_FALSE(menu.rows[0].action.has_value());
    EXPECT_TRUE(menu.rows[1].separator);

    // The exclusion row changes its title as well as its check mark: when requested it also says
    // the effect is unverified.
    const StatusMenuRow &exclusion = menu.rows[2];
    EXPECT_EQ(exclusion.title,
              excluded ? QStringLiteral("Exclude from screen sharing · unverified")
                       : QStringLiteral("Exclude from screen sharing"));
    EXPECT_TRUE(exclusion.checkable);
    EXPECT_EQ(exclusion.checked, excluded);
    // Starts at 2 to pass over the disabled status row and the separator; rows 2 to 10 must all be
    // enabled, whatever the phase.
    for (qsizetype i = 2; i < menu.rows.size(); ++i) {
        EXPECT_FALSE(menu.rows[i].separator) << "no separator among the actions, row " << i;
        EXPECT_TRUE(menu.rows[i].enabled) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(PhasesAndExclusion, StatusMenuModelTest,
                         ::testing::ValuesIn(everyPhaseAndExclusion()),
                         [](const ::testing::TestParamInfo<PhaseCase> &info) {
                             // The suffix keeps the two cases of one phase apart, since GoogleTest
                             // needs unique test names made of letters, digits and underscores.
                             return toString(info.param.phase).toStdString()
                                 + (info.param.excluded ? "_excluded" : "_shared");
                         });

TEST(StatusMenuRoutingTest, eachActionRowCarriesItsTitleAndAction)
{
    const StatusMenuModel menu = StatusMenuModel::of(
        SessionPhase::idle, QStringLiteral("Ready when you are"), AssistantPresentation());
    // The order matters, because entry i is compared with menu row i + 2: the first entry with row
    // 2 and the ninth with row 10.
    const std::vector<std::pair<QString, StatusMenuAction>> expected {
        { QStringLiteral("Exclude from screen sharing"), StatusMenuAction::toggleCaptureExclusion },
        { QStringLiteral("Show Assistant"), StatusMenuAction::showAssistant },
        { QStringLiteral("Prepare / history"), StatusMenuAction::showLibrary },
        { QStringLiteral("Start listening"), StatusMenuAction::start },
        { QStringLiteral("Pause / resume"), StatusMenuAction::pause },
        { QStringLiteral("Stop & save"), StatusMenuAction::stop },
        { QStringLiteral("Settings"), StatusMenuAction::settings },
        { QStringLiteral("Reset panel position"), StatusMenuAction::resetPanel },
        { QStringLiteral("Quit Tesrano"), StatusMenuAction::quit },
    };
    ASSERT_EQ(menu.rows.size(), 2 + qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const StatusMenuRow &row = menu.rows[qsizetype(i) + 2];
        EXPECT_EQ(row.title, expected[i].first);
        EXPECT_EQ(row.action, expected[i].second) << row.title.toStdString();
        // The round trip fails if toString and the parser disagree about an action's spelling.
        EXPECT_EQ(statusMenuActionFromString(toString(expected[i].second)), expected[i].second);
    }
    // An unknown string must give no action instead of falling back to some default.
    EXPECT_EQ(statusMenuActionFromString(QStringLiteral("Quit")), std::nullopt);
}
