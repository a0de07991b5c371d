/*
 * Drives the session state machine through its events and checks the resulting phase, the counted
 * active time and the generation number. Each call to send carries an event and a time in seconds,
 * and start also needs sources and consent. A refused event must leave the machine as it was. The
 * generation moves when a session starts or resumes and when a phase that takes no audio is
 * entered, while active time is collected from opened until the session is paused or stopped.
 */
#include "SessionMachine.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace {

const TrackSet bothTracks { Track::microphone, Track::system };

// Reaches the phase through real events instead of setting it, so the machine carries the time and
// generation that belong to that phase. The result is a separate machine, and callers can change
// it freely.
SessionMachine machineIn(SessionPhase phase)
{
    using E = SessionEvent;
    // Each path is legal by the table below. Paused is reached from starting, without opened, so a
    // machine built this way has no active time. A phase without an entry makes at() throw.
    static const std::map<SessionPhase, std::vector<E>> paths {
        { SessionPhase::idle, {} },
        { SessionPhase::starting, { E::start } },
        { SessionPhase::listening, { E::start, E::opened } },
        { SessionPhase::paused, { E::start, E::pause } },
        { SessionPhase::reconnecting, { E::start, E::opened, E::disconnect } },
        { SessionPhase::stopping, { E::start, E::stop } },
        { SessionPhase::finalizing, { E::start, E::stop, E::inputsClosed } },
        { SessionPhase::completed, { E::start, E::stop, E::inputsClosed, E::finalized } },
        { SessionPhase::failed, { E::fail } },
    };
    SessionMachine machine;
    // All events are sent at time 1 with sources and consent given. Only start depends on those
    // two, so passing them every time keeps the loop simple.
    for (E event : paths.at(phase))
        EXPECT_TRUE(machine.send(event, 1, bothTracks, true).has_value());
    EXPECT_EQ(machine.phase(), phase);
    return machine;
}

// Columns in phase order: idle starting listening paused reconnecting
// stopping finalizing completed failed. "-" is invalidTransition, "=" no change.
const std::map<SessionEvent, std::array<const char *, 9>> transitionTable {
    { SessionEvent::start, { "starting", "-", "-", "-", "-", "-", "-", "starting", "starting" } },
    { SessionEvent::opened, { "-", "listening", "-", "-", "-", "-", "-", "-", "-" } },
    { SessionEvent::pause, { "-", "paused", "paused", "-", "paused", "-", "-", "-", "-" } },
    { SessionEvent::resume, { "-", "-", "-", "starting", "-", "-", "-", "-", "-" } },
    { SessionEvent::disconnect, { "-", "-", "reconnecting", "-", "-", "-", "-", "-", "-" } },
    { SessionEvent::reconnect, { "-", "-", "-", "-", "listening", "-", "-", "-", "-" } },
    { SessionEvent::stop,
      { "=", "stopping", "stopping", "stopping", "stopping", "=", "=", "=", "-" } },
    { SessionEvent::inputsClosed, { "-", "-", "-", "-", "-", "finalizing", "-", "-", "-" } },
    { SessionEvent::finalized, { "-", "-", "-", "-", "-", "-", "completed", "-", "-" } },
    { SessionEvent::fail,
      { "failed", "failed", "failed", "failed", "failed", "failed", "failed", "failed",
        "failed" } },
};

// Works out the expected increase of the generation for an accepted event. Start into starting
// gives 1 + 1 = 2, pause gives 1, and opened gives 0 because listening takes audio. Failing again
// while already failed still counts 1, since the table lists it as a transition and not as "no
// change".
int generationStep(SessionEvent event, SessionPhase to, bool noChange)
{
    if (noChange)
        return 0;
    int step = (event == SessionEvent::start || event == SessionEvent::resume) ? 1 : 0;
    return step + (acceptsAudio(to) ? 0 : 1);
}

} // namespace

TEST(SessionMachine, everyCellOfTheTransitionTable)
{
    for (auto [event, row] : transitionTable) {
        // The column index is used for both the phase list and the row, so the table is right only
        // while its columns follow the order of allSessionPhases.
        for (std::size_t column = 0; column < allSessionPhases.size(); ++column) {
            const SessionPhase from = allSessionPhases[column];
            const QString cell = QString::fromLatin1(row[column]);
            SCOPED_TRACE(qPrintable(toString(event) + QStringLiteral(" in ") + toString(from)));

            // A fresh machine for each cell keeps one transition from affecting the next.
            SessionMachine machine = machineIn(from);
            const auto before = machine.generation();
            const auto result = machine.send(event, 2, bothTracks, true);
            // A refusal must report the error and also leave phase and generation untouched,
            // otherwise a stray event could disturb a running session.
            if (cell == QStringLiteral("-")) {
                ASSERT_FALSE(result.has_value());
                EXPECT_EQ(result.error(), DomainError::invalidTransition);
                EXPECT_EQ(machine.phase(), from);
                EXPECT_EQ(machine.generation(), before);
                continue;
            }
            ASSERT_TRUE(result.has_value());
            // "=" means success with the phase kept. Any other cell is the name of the target
            // phase, and a misspelt name would make this dereference an empty optional.
            const SessionPhase to
                = cell == QStringLiteral("=") ? from : *sessionPhaseFromString(cell);
            EXPECT_EQ(*result, to);
            EXPECT_EQ(machine.phase(), to);
            // Compares the difference and not the absolute number, because machineIn has already
            // raised the generation by an amount that depends on the path.
            EXPECT_EQ(machine.generation() - before,
                      generationStep(event, to, cell == QStringLiteral("=")));
        }
    }
}

TEST(SessionMachine, startChecksPhaseThenConsentThenSources)
{
    struct Case {
        const char *name;
        SessionPhase from;
        TrackSet sources;
        bool consent;
        DomainError expected;
    };
    // Where several conditions fail together, the expected error shows which check comes first:
    // phase, then consent, then sources.
    const std::vector<Case> cases {
        { "no consent and no sources reports consent",
          SessionPhase::idle,
          {},
          false,
          DomainError::noConsent },
        { "consent without sources", SessionPhase::idle, {}, true, DomainError::noSources },
        { "wrong phase wins over missing consent",
          SessionPhase::listening,
          {},
          false,
          DomainError::invalidTransition },
        { "wrong phase with everything given", SessionPhase::listening, bothTracks, true,
          DomainError::invalidTransition },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionMachine machine = machineIn(c.from);
        // A copy from before the call, used to show that the refused start changed nothing.
        const SessionMachine before = machine;
        const auto result = machine.send(SessionEvent::start, 50, c.sources, c.consent);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.expected);
        EXPECT_EQ(machine.phase(), before.phase());
        EXPECT_EQ(machine.generation(), before.generation());
        EXPECT_EQ(machine.activeSeconds(), before.activeSeconds());
        // Also covers the running clock. In listening it has run since time 1, so duration(60) is
        // 59; a start that wrongly restarted it at 50 would give 10.
        EXPECT_EQ(machine.duration(60), before.duration(60));
    }
}

TEST(SessionMachine, timedSessionWithPauseAndResume)
{
    SessionMachine machine;
    EXPECT_EQ(machine.phase(), SessionPhase::idle);
    EXPECT_EQ(machine.generation(), 0u);
    EXPECT_EQ(machine.duration(1000), 0);

    const TrackSet sources { Track::system };
    // Two steps at once: one for the start and one for entering starting, which takes no audio.
    EXPECT_EQ(machine.send(SessionEvent::start, 90, sources, true), SessionPhase::starting);
    EXPECT_EQ(machine.generation(), 2u);
    EXPECT_EQ(machine.send(SessionEvent::opened, 100), SessionPhase::listening);
    EXPECT_EQ(machine.generation(), 2u);
    // The connection is lost from 110 to 115, but the clock keeps running and the generation stays
    // at 2. So duration(120) is 120 - 100 = 20, counted from opened and not from start at 90.
    EXPECT_EQ(machine.send(SessionEvent::disconnect, 110), SessionPhase::reconnecting);
    EXPECT_EQ(machine.send(SessionEvent::reconnect, 115), SessionPhase::listening);
    EXPECT_EQ(machine.generation(), 2u);
    EXPECT_EQ(machine.duration(120), 20);
    EXPECT_EQ(machine.send(SessionEvent::pause, 130), SessionPhase::paused);
    EXPECT_EQ(machine.activeSeconds(), 30);
    EXPECT_EQ(machine.generation(), 3u);
    // Resume needs neither sources nor consent again. It adds 2 to the generation like start, but
    // keeps the 30 seconds already collected.
    EXPECT_EQ(machine.send(SessionEvent::resume, 200), SessionPhase::starting);
    EXPECT_EQ(machine.generation(), 5u);
    EXPECT_EQ(machine.activeSeconds(), 30);
    EXPECT_EQ(machine.send(SessionEvent::opened, 205), SessionPhase::listening);
    // The stored 30 seconds plus the running stretch from 205 to 210 give 35.
    EXPECT_EQ(machine.duration(210), 35);
    EXPECT_EQ(machine.duration(150), 30) << "a time before the running stretch adds nothing";
    // Stopping closes the second stretch: 30 + (220 - 205) = 45. After that duration no longer
    // depends on the time passed in.
    EXPECT_EQ(machine.send(SessionEvent::stop, 220), SessionPhase::stopping);
    EXPECT_EQ(machine.activeSeconds(), 45);
    EXPECT_EQ(machine.generation(), 6u);
    EXPECT_EQ(machine.send(SessionEvent::inputsClosed, 221), SessionPhase::finalizing);
    EXPECT_EQ(machine.send(SessionEvent::finalized, 222), SessionPhase::completed);
    EXPECT_EQ(machine.generation(), 8u);
    EXPECT_EQ(machine.duration(10'000), 45);

    // A completed session may be started again on the same machine, going from generation 8 to 10.
    EXPECT_EQ(machine.send(SessionEvent::start, 300, sources, true), SessionPhase::starting);
    EXPECT_EQ(machine.activeSeconds(), 0) << "a new session clears the active time";
    EXPECT_EQ(machine.generation(), 10u) << "but the generation keeps counting";
}

TEST(SessionMachine, timeRunningBackwardsNeverCountsNegative)
{
    SessionMachine machine;
    ASSERT_TRUE(machine.send(SessionEvent::start, 100, bothTracks, true));
    ASSERT_TRUE(machine.send(SessionEvent::opened, 100));
    // The stretch would be 40 - 100 = -60 seconds. It must count as 0 and not reduce the total.
    ASSERT_TRUE(machine.send(SessionEvent::pause, 40));
    EXPECT_EQ(machine.activeSeconds(), 0);
}

TEST(SessionMachine, generationSaturatesInsteadOfWrapping)
{
    // Start adds 2, one more than is left below the maximum, so plain addition would wrap round to
    // 0. The later fail checks that the counter then stays at the maximum.
    SessionMachine machine(std::numeric_limits<std::uint64_t>::max() - 1);
    ASSERT_TRUE(machine.send(SessionEvent::start, 1, bothTracks, true));
    EXPECT_EQ(machine.generation(), std::numeric_limits<std::uint64_t>::max());
    ASSERT_TRUE(machine.send(SessionEvent::fail, 2));
    EXPECT_EQ(machine.generation(), std::numeric_limits<std::uint64_t>::max());
}

TEST(SessionPhase, flagsAndStringForms)
{
    for (SessionPhase phase : allSessionPhases) {
        EXPECT_EQ(sessionPhaseFromString(toString(phase)), phase);
        // Reconnecting counts as accepting audio, which is why a dropped connection does not raise
        // the generation.
        const bool accepting
            = phase == SessionPhase::listening || phase == SessionPhase::reconnecting;
        EXPECT_EQ(acceptsAudio(phase), accepting) << qPrintable(toString(phase));
        // Paused, stopping and finalizing still count as active; only a session that has not begun
        // or has ended does not.
        const bool inactive = phase == SessionPhase::idle || phase == SessionPhase::completed
            || phase == SessionPhase::failed;
        EXPECT_EQ(isActive(phase), !inactive) << qPrintable(toString(phase));
    }
    EXPECT_EQ(sessionPhaseFromString(QStringLiteral("Idle")), std::nullopt);
    EXPECT_EQ(trackFromString(QStringLiteral("system")), Track::system);
    EXPECT_EQ(trackFromString(QStringLiteral("Microphone")), std::nullopt);
    EXPECT_EQ(allTracks.front(), Track::microphone);
}
