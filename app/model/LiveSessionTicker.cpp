#include "LiveSession.h"

#include "AppModel.h"
#include "RecordSaving.h"

#include "async/Clock.h"

#include <cmath>

// The one-second ticker of a listening session: session time, meter decay,
// the answer-now deadline and the automatic check, and autosave.

namespace {

// A meter not refreshed for longer than this falls to zero.
constexpr double meterHold = 0.5;
constexpr qint64 autosaveSeconds = 10;

} // namespace

void LiveSession::startTimer()
{
    stopTicker();
    restartAudioWatch();
    m_tickerRunning = true;
    runTicker(m_tickerRun);
}

void LiveSession::stopTicker()
{
    ++m_tickerRun;
    m_tickerRunning = false;
}

QCoro::Task<> LiveSession::runTicker(std::uint64_t run)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    Clock &clock = m_clock;
    while (m_tickerRun == run) {
        auto sleeping = clock.sleep(1);
        co_await std::move(sleeping);
        if (!guard.alive() || m_tickerRun != run)
            co_return;
        tick();
    }
}

void LiveSession::tick()
{
    m_model.setElapsed(m_machine.duration(m_clock.uptime()));
    const double now = m_clock.uptime();

    std::map<Track, double> meters = m_model.meters();
    for (Track track : allTracks) {
        const auto last = m_lastMeterAt.find(track);
        const double lastAt = last == m_lastMeterAt.end() ? 0 : last->second;
        if (now - lastAt > meterHold)
            meters[track] = 0;
    }
    // Levels the audio keeps fresh stay as they are: the panel redoes what it
    // shows on every assignment.
    if (meters != m_model.meters())
        m_model.setMeters(std::move(meters));

    m_model.assistance().tick(now);
    watchAudio(now);

    // A late tick that jumps over a mark still saves for it.
    const qint64 mark = static_cast<qint64>(std::trunc(m_model.elapsed())) / autosaveSeconds;
    if (mark > m_autosavedMark) {
        m_autosavedMark = mark;
        m_saving.saveRunning(m_model.elapsed(), acceptsAudio(m_model.phase()));
    }
}
