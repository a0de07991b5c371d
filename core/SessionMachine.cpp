/*
 * Moves a session between phases, counting its audio-accepting time and marking older asynchronous
 * work as stale. `send` asks the table in `next` for a target, lets harmless stops return early,
 * checks what `start` needs, and only then changes any member. The running stretch opens and
 * closes on the change of `acceptsAudio` between the old and new phase, so `m_phase` is assigned
 * last. `duration` reads the same two time fields without changing them.
 */
#include "SessionMachine.h"

#include <algorithm>
#include <limits>

namespace {

using Target = std::expected<SessionPhase, DomainError>;

Target refused()
{
    return std::unexpected(DomainError::invalidTransition);
}

bool oneOf(SessionPhase phase, std::initializer_list<SessionPhase> phases)
{
    return std::ranges::find(phases, phase) != phases.end();
}

// The transition table; `start`'s consent and source checks come after it.
Target next(SessionPhase phase, SessionEvent event)
{
    using P = SessionPhase;
    switch (event) {
    case SessionEvent::start:
        return oneOf(phase, { P::idle, P::completed, P::failed }) ? Target(P::starting) : refused();
    case SessionEvent::opened:
        return phase == P::starting ? Target(P::listening) : refused();
    case SessionEvent::pause:
        return oneOf(phase, { P::starting, P::listening, P::reconnecting }) ? Target(P::paused)
                                                                            : refused();
    case SessionEvent::resume:
        return phase == P::paused ? Target(P::starting) : refused();
    case SessionEvent::disconnect:
        return phase == P::listening ? Target(P::reconnecting) : refused();
    case SessionEvent::reconnect:
        return phase == P::reconnecting ? Target(P::listening) : refused();
    case SessionEvent::stop:
        if (phase == P::failed)
            return refused();
        // A stop with nothing to do answers with the current phase instead of an error. The phases
        // that end up here must match the list in `isNoChange`, or `send` would advance the
        // generation for them.
        return oneOf(phase, { P::starting, P::listening, P::paused, P::reconnecting })
            ? Target(P::stopping)
            : Target(phase);
    case SessionEvent::inputsClosed:
        return phase == P::stopping ? Target(P::finalizing) : refused();
    case SessionEvent::finalized:
        return phase == P::finalizing ? Target(P::completed) : refused();
    // Accepted in every phase, including `failed` itself, where it still advances the generation.
    case SessionEvent::fail:
        return P::failed;
    }
    Q_UNREACHABLE();
}

// `stop` where nothing is left to stop returns the phase without any effect.
bool isNoChange(SessionPhase phase, SessionEvent event)
{
    return event == SessionEvent::stop
        && oneOf(phase,
                 { SessionPhase::idle, SessionPhase::stopping, SessionPhase::finalizing,
                   SessionPhase::completed });
}

} // namespace

std::expected<SessionPhase, DomainError> SessionMachine::send(SessionEvent event, double at,
                                                              const TrackSet &sources, bool consent)
{
    const Target target = next(m_phase, event);
    if (!target)
        return target;
    if (isNoChange(m_phase, event))
        return m_phase;
    // Both refusals come before the first assignment, which keeps a failed call free of effects.
    if (event == SessionEvent::start) {
        if (!consent)
            return std::unexpected(DomainError::noConsent);
        if (sources.empty())
            return std::unexpected(DomainError::noSources);
        // A new session counts from zero, while `resume` keeps the time gathered before the pause.
        m_activeSeconds = 0;
        advanceGeneration();
    } else if (event == SessionEvent::resume) {
        advanceGeneration();
    }

    const SessionPhase newPhase = *target;
    const bool wasAccepting = acceptsAudio(m_phase);
    const bool accepts = acceptsAudio(newPhase);
    // Listening to reconnecting accepts audio on both sides, so the stretch runs on and the
    // generation stays. The clamp keeps an `at` earlier than the start from shortening the total.
    if (wasAccepting && !accepts && m_activeSince) {
        m_activeSeconds += std::max(0.0, at - *m_activeSince);
        m_activeSince.reset();
    }
    if (!wasAccepting && accepts)
        m_activeSince = at;
    // Entering `starting` passes here as well, so `start` and `resume` advance the generation
    // twice. Callers should compare it for equality, not count steps.
    if (!accepts)
        advanceGeneration();

    m_phase = newPhase;
    return m_phase;
}

double SessionMachine::duration(double at) const
{
    if (!m_activeSince)
        return m_activeSeconds;
    // With 30 seconds closed and a stretch open since 100, asking at 112 gives 42.
    return m_activeSeconds + std::max(0.0, at - *m_activeSince);
}

void SessionMachine::advanceGeneration()
{
    // Never reached in use; saturating keeps "only ever grows" true instead of
    // wrapping to 0, where stale work would look current again.
    if (m_generation < std::numeric_limits<std::uint64_t>::max())
        ++m_generation;
}
