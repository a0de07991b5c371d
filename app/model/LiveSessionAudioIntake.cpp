#include "LiveSession.h"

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

void LiveSession::startIntake()
{
    m_consumer.emplace(consumeFrames(m_lifetime.guard(), &m_model.capture()));
}

QCoro::Task<> LiveSession::consumeFrames(OwnerGuard<LiveSession> owner, AudioCapturePort *capture)
{
    // The capture service belongs to the model, which outlives this engine:
    // once the engine is gone the loop ends before asking the stream again.
    while (owner.alive()) {
        // The frames the capture converted together are taken in together:
        // their meters show in one paint of the panel and they leave in one
        // write to the connection.
        std::vector<AudioFrame> frames = co_await capture->nextFrames();
        if (frames.empty())
            co_return;
        const auto taken = owner.with([&](LiveSession &self) { return self.takeIn(frames); });
        if (!taken)
            co_return;
        std::optional<Outgoing> outgoing = std::move(*taken);
        if (!outgoing)
            continue;
        // Waiting for each send keeps frames in stream order on the socket.
        const auto sent = co_await outgoing->live->send(std::move(outgoing->frames));
        if (sent)
            continue;
        owner.with([](LiveSession &self) { self.uploadFailed(); });
    }
}

std::optional<LiveSession::Outgoing> LiveSession::takeIn(const std::vector<AudioFrame> &frames)
{
    if (!acceptsAudio(m_model.phase()))
        return std::nullopt;
    receive(frames);
    if (m_model.mode() != QStringLiteral("live") || !m_live)
        return std::nullopt;
    Outgoing outgoing { m_live, {} };
    outgoing.frames.reserve(frames.size());
    // The backend counts time from when it accepted the session.
    for (const AudioFrame &frame : frames)
        outgoing.frames.emplace_back(frame.track, frame.sequence,
                                     std::max(0.0, frame.timestamp - m_captureOrigin),
                                     AudioFrame::defaultSampleRate, frame.pcm);
    return outgoing;
}

void LiveSession::receive(const std::vector<AudioFrame> &frames)
{
    std::map<Track, qint64> counted = m_model.frames();
    const auto heardAt = m_clock.uptime();
    for (const AudioFrame &frame : frames) {
        m_heardAt[frame.track] = heardAt;
        ++counted[frame.track];
    }
    m_model.setFrames(std::move(counted));
    dropNoticeOfHeardAudio(frames);

    const quint64 dropped = m_model.capture().droppedBuffers();
    if (dropped > m_droppedSeen) {
        m_droppedSeen = dropped;
        m_model.setNotice(
            m_model.t(QStringLiteral("Some audio was dropped. The transcript may have gaps."),
                      QStringLiteral("فُقد جزء من الصوت. قد يحتوي النص على فجوات.")));
    }

    const std::vector<const AudioFrame *> refreshes = meterRefreshes(frames);
    if (refreshes.empty())
        return;
    std::map<Track, double> meters = m_model.meters();
    bool speech = false;
    for (const AudioFrame *frame : refreshes) {
        const double rms = AudioLevel::rms(frame->pcm);
        meters[frame->track] = std::min(1.0, rms * meterGain);
        speech = speech || rms > speechThreshold;
    }
    m_model.setMeters(std::move(meters));
    if (speech) {
        m_model.assistance().conversationActive(m_clock.uptime());
        // Someone is still talking: a pending automatic check is out of date,
        // unless the user asked for it.
        if (!m_model.answerCheckInProgress())
            m_model.cancelAutomaticHelp();
    }
}

std::vector<const AudioFrame *> LiveSession::meterRefreshes(const std::vector<AudioFrame> &frames)
{
    // Each frame is weighed in the order it came, against the frame that last
    // refreshed its track, even one earlier in the same batch. The batch's
    // refreshes reach the model in one change, so the panel paints what is
    // due once, whichever tracks it holds.
    std::vector<const AudioFrame *> refreshes;
    for (const AudioFrame &frame : frames) {
        const auto last = m_lastMeterAt.find(frame.track);
        if (frame.timestamp - (last == m_lastMeterAt.end() ? 0 : last->second) <= meterInterval)
            continue;
        m_lastMeterAt[frame.track] = frame.timestamp;
        refreshes.push_back(&frame);
    }
    return refreshes;
}

void LiveSession::tellAudioStopped(QString notice, std::optional<Track> track)
{
    m_stoppedAudioNotice = StoppedAudioNotice { notice, track };
    m_model.setNotice(std::move(notice));
}

void LiveSession::dropNoticeOfHeardAudio(const std::vector<AudioFrame> &frames)
{
    const std::optional<QString> notice = m_model.notice();
    if (!notice)
        return;
    std::optional<Track> track;
    if (m_stoppedAudioNotice && m_stoppedAudioNotice->text == *notice) {
        track = m_stoppedAudioNotice->track;
    } else if (!notice->startsWith(AppModel::audioChangedNotice())) {
        // Not about stopped audio. The desktop's own word of a changed
        // device comes through the shell, and waits for any track.
        return;
    }
    if (track && std::ranges::none_of(frames, [&](const AudioFrame &frame) {
            return frame.track == *track;
        }))
        return;
    m_stoppedAudioNotice.reset();
    m_model.setNotice(std::nullopt);
}

void LiveSession::uploadFailed()
{
    m_model.setError(QStringLiteral("Audio upload interrupted. Capture paused."));
    m_model.pause();
}
