/*
 * Checks the functions that turn plain values into what the pages show, without building a window.
 * Page names, the prepare page and the sources page are tested through tables whose rows hold both
 * the input and the expected result. One table of session phases feeds two suites, so what counts
 * as active or hearing is written down once for both pages. Two plain tests at the end cover the
 * source list and the shortening of the transcript.
 */
#include "CaseName.h"

#include "window/PreparePageState.h"
#include "window/SourcesPageState.h"
#include "window/WorkspacePage.h"

#include <gtest/gtest.h>

namespace {

// `shown` has a value in every row, because some page must be on screen, while `selected` is empty
// when the text names no page.
struct PageCase {
    const char *name;
    const char *value;
    WorkspacePage shown;
    std::optional<WorkspacePage> selected;
};

// GoogleTest finds this overload through the row's namespace and prints the name in failure
// messages instead of the raw bytes of the struct. It has to stay in the same namespace as the row
// type.
void PrintTo(const PageCase &row, std::ostream *out)
{
    *out << row.name;
}

class PageChoice : public testing::TestWithParam<PageCase> { };

TEST_P(PageChoice, showsTheNamedPageAndSelectsOnlyAnExactMatch)
{
    const QString value = QString::fromUtf8(GetParam().value);
    EXPECT_EQ(shownPage(value), GetParam().shown);
    EXPECT_EQ(workspacePageFromString(value), GetParam().selected);
}

// The row called "library" passes the value "sessions". The value "library" is itself no page
// name, so it falls back to prepare with nothing selected, as do a capital letter and a trailing
// space.
INSTANTIATE_TEST_SUITE_P(
    Page, PageChoice,
    testing::Values(
        PageCase { "prepare", "prepare", WorkspacePage::prepare, WorkspacePage::prepare },
        PageCase { "library", "sessions", WorkspacePage::sessions, WorkspacePage::sessions },
        PageCase { "sources", "sources", WorkspacePage::sources, WorkspacePage::sources },
        PageCase { "shortcuts", "shortcuts", WorkspacePage::shortcuts, WorkspacePage::shortcuts },
        PageCase { "account", "account", WorkspacePage::account, WorkspacePage::account },
        PageCase { "unknown shows prepare unselected", "library", WorkspacePage::prepare,
                   std::nullopt },
        PageCase { "empty shows prepare unselected", "", WorkspacePage::prepare, std::nullopt },
        PageCase { "case differs", "Sources", WorkspacePage::prepare, std::nullopt },
        PageCase { "trailing space differs", "sources ", WorkspacePage::prepare, std::nullopt }),
    CaseName());

// `hearing` implies `active`, but not the other way round: a paused session is active and hears
// nothing, while a reconnecting one counts as both.
struct PhaseRow {
    const char *name;
    SessionPhase phase;
    bool active;
    bool hearing;
};

void PrintTo(const PhaseRow &row, std::ostream *out)
{
    *out << row.name;
}

const auto phaseRows
    = testing::Values(PhaseRow { "idle", SessionPhase::idle, false, false },
                      PhaseRow { "starting", SessionPhase::starting, true, false },
                      PhaseRow { "listening", SessionPhase::listening, true, true },
                      PhaseRow { "paused", SessionPhase::paused, true, false },
                      PhaseRow { "reconnecting", SessionPhase::reconnecting, true, true },
                      PhaseRow { "stopping", SessionPhase::stopping, true, false },
                      PhaseRow { "finalizing", SessionPhase::finalizing, true, false },
                      PhaseRow { "completed", SessionPhase::completed, false, false },
                      PhaseRow { "failed", SessionPhase::failed, false, false });

class PreparePhases : public testing::TestWithParam<PhaseRow> { };

TEST_P(PreparePhases, lockTheSessionChoicesOnlyWhileASessionRuns)
{
    const auto &row = GetParam();
    const auto on = PreparePageState::make(row.phase, true, QStringLiteral("Firefox"));
    EXPECT_EQ(on.sessionChoicesEnabled, !row.active);
    EXPECT_TRUE(on.sourceButtonShown);
    EXPECT_EQ(on.sourceButtonName, QStringLiteral("Firefox"));
    // A name is still passed in here but must not come out, so a hidden button never carries one.
    const auto off = PreparePageState::make(row.phase, false, QStringLiteral("Firefox"));
    EXPECT_FALSE(off.sourceButtonShown);
    EXPECT_EQ(off.sourceButtonName, std::nullopt);
    // A shown button without a chosen source reports no name, rather than a placeholder text.
    EXPECT_EQ(PreparePageState::make(row.phase, true, std::nullopt).sourceButtonName, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Phase, PreparePhases, phaseRows, CaseName());

class SourcesPhases : public testing::TestWithParam<PhaseRow> { };

TEST_P(SourcesPhases, lockSourceChoicesWhileActiveAndMeterOnlyWhileHearing)
{
    const auto &row = GetParam();
    // The selected source is in the list and a snapshot is held, so from here on only the phase
    // and the two audio switches can change the result.
    SourcesPageState::Inputs inputs {
        .phase = row.phase,
        .microphone = true,
        .systemAudio = false,
        .sourceIDs = { QStringLiteral("w:1"), QStringLiteral("d:0") },
        .selectedID = QStringLiteral("w:1"),
        .snapshotHeld = true,
    };
    const auto state = SourcesPageState::make(inputs);
    EXPECT_EQ(state.sourceChoicesEnabled, !row.active);
    EXPECT_EQ(state.microphoneMeterActive, row.hearing);
    EXPECT_FALSE(state.systemMeterActive);
    // Taking and clearing a snapshot stay usable through a session.
    EXPECT_TRUE(state.snapshotEnabled);
    EXPECT_TRUE(state.snapshotShown);
    // Swapping the switches must move the meter with them. While listening, the microphone meter
    // goes from on to off and the system meter from off to on; in a paused session both stay off.
    inputs.microphone = false;
    inputs.systemAudio = true;
    const auto swapped = SourcesPageState::make(inputs);
    EXPECT_FALSE(swapped.microphoneMeterActive);
    EXPECT_EQ(swapped.systemMeterActive, row.hearing);
}

INSTANTIATE_TEST_SUITE_P(Phase, SourcesPhases, phaseRows, CaseName());

// The picker depends on the list alone, the snapshot on the choice being in that list. With "w:1"
// listed and "w:2" selected, the picker is shown but no snapshot can be taken.
TEST(SourcesPageState, pickerAndSnapshotFollowTheListAndTheChoice)
{
    struct Case {
        const char *name;
        QStringList ids;
        QString selected;
        bool picker;
        bool snapshot;
    };
    const std::vector<Case> cases {
        { "nothing loaded: no picker, no snapshot", {}, QString(), false, false },
        { "loaded without a choice", { QStringLiteral("w:1") }, QString(), true, false },
        { "a listed choice", { QStringLiteral("w:1") }, QStringLiteral("w:1"), true, true },
        { "a choice no longer listed",
          { QStringLiteral("w:1") },
          QStringLiteral("w:2"),
          true,
          false },
        { "a choice with nothing listed", {}, QStringLiteral("w:2"), false, false },
    };
    for (const auto &c : cases) {
        // Inputs not named here keep their defaults. No row holds a snapshot, so none is shown
        // even where one could be taken.
        const auto state = SourcesPageState::make({ .sourceIDs = c.ids, .selectedID = c.selected });
        EXPECT_EQ(state.pickerShown, c.picker) << c.name;
        EXPECT_EQ(state.snapshotEnabled, c.snapshot) << c.name;
        EXPECT_FALSE(state.snapshotShown) << c.name;
    }
}

TEST(SourcesPageState, recentSegmentsAreTheLastSixInOrder)
{
    QList<TranscriptSegment> segments;
    for (int i = 1; i <= 10; ++i) {
        TranscriptSegment segment;
        segment.text = QString::number(i);
        segments.append(segment);
    }
    QStringList texts;
    for (const auto &segment : recentSegments(segments))
        texts.append(segment.text);
    // Of ten segments the first four are dropped, and the rest keep their order with the oldest
    // first.
    EXPECT_EQ(texts, QStringList({ "5", "6", "7", "8", "9", "10" }));
    // A list shorter than six comes back whole, without padding.
    EXPECT_EQ(recentSegments(segments.mid(0, 3)).size(), 3);
    EXPECT_TRUE(recentSegments({}).isEmpty());
}

} // namespace
