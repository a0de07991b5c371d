#pragma once

#include "DomainError.h"
#include "SessionEvent.h"
#include "SessionPhase.h"
#include "Track.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <set>

using TrackSet = std::set<Track>;

// The state machine of one session's life. Its generation only ever grows:
// asynchronous work remembers it when it starts and drops its result when it
// has changed. Time comes in as seconds of the caller's monotonic clock.
class SessionMachine {
public:
    SessionMachine() = default;
    // Continues the count of an earlier machine, so work started under it
    // stays recognisably stale.
    explicit SessionMachine(std::uint64_t generation) : m_generation(generation) { }

    SessionPhase phase() const { return m_phase; }
    std::uint64_t generation() const { return m_generation; }
    double activeSeconds() const { return m_activeSeconds; }

    // `sources` and `consent` are read for `start` only. A failed call changes
    // nothing.
    [[nodiscard]] std::expected<SessionPhase, DomainError>
    send(SessionEvent event, double at, const TrackSet &sources = {}, bool consent = false);

    // Audio-accepting time: closed stretches plus the running one.
    double duration(double at) const;

private:
    void advanceGeneration();

    SessionPhase m_phase = SessionPhase::idle;
    std::uint64_t m_generation = 0;
    double m_activeSeconds = 0;
    std::optional<double> m_activeSince;
};
