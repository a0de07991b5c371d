#include "AppModel.h"

#include "AudioLevel.h"

#include "async/Clock.h"

#include <algorithm>

namespace {

// A track's meter is recomputed at most this often, in seconds of frame time.
constexpr double meterInterval = 0.08;
constexpr double meterGain = 5.0;
// RMS level above which a frame counts as speech.
constexpr double speechThreshold = 0.012;

} // namespace

QCoro::Task<> AppModel::consumeFrames(OwnerGuard<AppModel> owner, AudioCapturePort *capture)
{
    // The capture service belongs to the model: once the model is gone the
    // stream is gone with it, so the loop ends before asking it again.
    while (owner.alive()) {
        std::optional<AudioFrame> frame = co_await capture->nextFrame();
        if (!frame)
            co_return;
        const auto taken = owner.with([&](AppModel &self) { return self.takeIn(*frame); });
        if (!taken)
            co_return;
        std::optional<Outgoing> outgoing = std::move(*taken);
        if (!outgoing)
            continue;
        // Waiting for each send keeps frames in stream order on the socket.
        const auto sent = co_await outgoing->live->send(std::move(outgoing->frame));
        if (sent)
            continue;
        owner.with([](AppModel &self) { self.uploadFailed(); });
    }
}

std::optional<AppModel::Outgoing> AppModel::takeIn(const AudioFrame &frame)
{
    if (!acceptsAudio(m_phase))
        return std::nullopt;
    receive(frame);
    if (m_mode != QStringLiteral("live") || !m_live)
        return std::nullopt;
    // The backend counts time from when it accepted the session.
    return Outgoing { m_live,
                      AudioFrame(frame.track, frame.sequence,
                                 std::max(0.0, frame.timestamp - m_captureOrigin),
                                 AudioFrame::defaultSampleRate, frame.pcm) };
}

void AppModel::receive(const AudioFrame &frame)
{
    std::map<Track, qint64> frames = m_frames;
    ++frames[frame.track];
    setFrames(std::move(frames));

    const quint64 dropped = m_capture->droppedBuffers();
    if (dropped > m_droppedSeen) {
        m_droppedSeen = dropped;
        setNotice(t(QStringLiteral("Some audio was dropped. The transcript may have gaps."),
                    QStringLiteral("فُقد جزء من الصوت. قد يحتوي النص على فجوات.")));
    }

    const auto last = m_lastMeterAt.find(frame.track);
    const double lastAt = last == m_lastMeterAt.end() ? 0 : last->second;
    if (!(frame.timestamp - lastAt > meterInterval))
        return;
    m_lastMeterAt[frame.track] = frame.timestamp;

    const double rms = AudioLevel::rms(frame.pcm);
    std::map<Track, double> meters = m_meters;
    meters[frame.track] = std::min(1.0, rms * meterGain);
    setMeters(std::move(meters));

    if (rms > speechThreshold) {
        m_assistance.conversationActive(m_clock.uptime());
        // Someone is still talking: a pending automatic check is out of date,
        // unless the user asked for it.
        if (!m_answerCheckInProgress)
            cancelAutomaticHelp();
    }
}

void AppModel::uploadFailed()
{
    setError(QStringLiteral("Audio upload interrupted. Capture paused."));
    pause();
}
