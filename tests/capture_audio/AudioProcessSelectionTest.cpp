/*
 * Checks which playback streams a capture takes in for a given content filter. Each table row
 * pairs a filter with one playback; the test turns the filter into a selection, then asks that
 * selection about the playback. Process parents and program names come from fixed lookups here, so
 * the outcome doesn't depend on what runs on the machine.
 */
#include "capture/audio/AudioProcessSelection.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr qint64 self = 100;
constexpr qint64 browser = 200;
constexpr qint64 browserAudio = 230; // a child of the browser, which plays
constexpr qint64 player = 300;
constexpr qint64 childOfSelf = 110;

// init (1) ← self, browser, player; browser ← its audio process; self ← a
// helper it started.
const std::map<qint64, qint64> parents {
    { self, 1 }, { browser, 1 }, { browserAudio, browser }, { player, 1 }, { childOfSelf, self },
};

// A process missing from the table has no known parent. Asked again and again, 230 leads to 200,
// then to 1, then to nothing.
std::optional<qint64> parentOf(qint64 process)
{
    const auto found = parents.find(process);
    return found == parents.end() ? std::nullopt : std::optional(found->second);
}

QString binaryOf(qint64 process)
{
    switch (process) {
    case browser:
        return QStringLiteral("firefox-esr");
    case self:
        return QStringLiteral("tesrano");
    default:
        return QStringLiteral("pacat");
    }
}

ShareableApplication application(qint64 process)
{
    return { process, QStringLiteral("App"), QString(), QString() };
}

// Only process 100 is excluded. Its child 110 is not listed, and a row expects that child to be
// recorded, so the exclusion must not spread down the tree.
ContentFilter displayWithoutSelf()
{
    return { ContentFilter::DisplayWithout { {}, { application(self) } } };
}

ContentFilter browserOnly()
{
    return { ContentFilter::ApplicationOnly { {}, application(browser) } };
}

// Only the owner is filled in, so the window rows expect the same answers as the application rows
// for the browser.
ContentFilter browserWindow()
{
    ShareableWindow window;
    window.owningApplication = application(browser);
    return { ContentFilter::Window { window } };
}

// Rows give a process, a program name or neither, but not both, so each one tests a single way of
// deciding.
PulsePlaybackInfo playedBy(std::optional<qint64> process, QString binary = QString())
{
    return { 1, 0, process, std::move(binary) };
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Case {
    const char *name;
    ContentFilter filter;
    PulsePlaybackInfo playback;
    bool included;
};

class AudioProcessSelectionTest : public testing::TestWithParam<Case> { };

} // namespace

TEST_P(AudioProcessSelectionTest, decidesWhosePlaybackIsRecorded)
{
    // This app's process is passed beside the filter because a filter may itself choose process
    // 100, and its playback must still be left out.
    const auto selection = AudioProcessSelection::fromFilter(GetParam().filter, self, binaryOf);
    EXPECT_EQ(selection.includes(GetParam().playback, parentOf), GetParam().included);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AudioProcessSelectionTest,
    testing::Values(
        Case { "displayRecordsAnotherProgram", displayWithoutSelf(), playedBy(player), true },
        Case { "displayNeverRecordsThisApp", displayWithoutSelf(), playedBy(self), false },
        Case { "displayRecordsAProgramThisAppStarted", displayWithoutSelf(), playedBy(childOfSelf),
               true },
        Case { "applicationRecordsItsOwnProcess", browserOnly(), playedBy(browser), true },
        Case { "applicationRecordsItsChildProcess", browserOnly(), playedBy(browserAudio), true },
        Case { "applicationLeavesOthersOut", browserOnly(), playedBy(player), false },
        Case { "windowRecordsItsOwnersChild", browserWindow(), playedBy(browserAudio), true },
        Case { "windowLeavesOthersOut", browserWindow(), playedBy(player), false },
        Case { "thisAppChosenIsStillNeverRecorded",
               ContentFilter { ContentFilter::ApplicationOnly { {}, application(self) } },
               playedBy(self), false },
        Case { "aWindowWithoutOwnerRecordsNothing", ContentFilter { ContentFilter::Window { {} } },
               playedBy(player), false },
        Case { "withoutProcessTheProgramNameDecides", browserOnly(),
               playedBy(std::nullopt, QStringLiteral("firefox-esr")), true },
        Case { "withoutProcessAnotherProgramNameIsLeftOut", browserOnly(),
               playedBy(std::nullopt, QStringLiteral("pacat")), false },
        Case { "displayRecordsPlaybackThatNamesNothing", displayWithoutSelf(),
               playedBy(std::nullopt), true },
        Case { "applicationLeavesPlaybackThatNamesNothingOut", browserOnly(),
               playedBy(std::nullopt), false },
        Case { "aProcessOutsideTheTreeIsJudgedByItselfAlone", browserOnly(), playedBy(999),
               false }),
    [](const testing::TestParamInfo<Case> &info) { return info.param.name; });
