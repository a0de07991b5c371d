#include "PlaybackCapture.h"

#include "PlaybackFollower.h"
#include "PulseConnection.h"
#include "PulseLock.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <pulse/def.h>

PlaybackCapture::PlaybackCapture(AudioPipeline &pipeline, const Clock &clock,
                                 std::shared_ptr<PulseConnection> connection,
                                 AudioProcessSelection selection)
    : m_pipeline(pipeline), m_clock(clock), m_connection(std::move(connection)),
      m_selection(std::move(selection))
{
}

PlaybackCapture::~PlaybackCapture()
{
    stop();
}

QCoro::Task<std::expected<void, PulseError>> PlaybackCapture::start()
{
    QPointer self(this);
    // The mix runs at the rate of the default sink, where most playback is,
    // so that the server seldom resamples a recording.
    const auto server = co_await m_connection->serverInfo();
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    if (!server)
        co_return std::unexpected(server.error());
    const auto sink = co_await m_connection->sinkInfo(server->defaultSink);
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    const int rate = sink && sink->sampleRate > 0 ? sink->sampleRate : 48000;

    auto follower
        = std::make_shared<PlaybackFollower>(m_pipeline, m_clock, m_connection, m_selection, rate);
    follower->onFailure = [self](PulseError error) {
        QMetaObject::invokeMethod(
            self,
            [self, error] {
                if (self && !self->m_stopped)
                    self->failed(error);
            },
            Qt::QueuedConnection);
    };
    {
        PulseLock lock(m_connection->mainloop());
        m_follower = follower;
        follower->start();
        // Notices of new streams are followed from here on, so none that
        // starts while the list below is made is missed.
        m_connection->watchEvents([weak = std::weak_ptr(follower)](PulseEvent event) {
            if (auto follower = weak.lock())
                follower->handle(event);
        });
    }

    const auto playing = co_await m_connection->playbackStreams();
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    if (!playing)
        co_return std::unexpected(playing.error());
    PulseLock lock(m_connection->mainloop());
    for (const PulsePlaybackInfo &each : *playing) {
        follower->check(each.index);
    }
    co_return {};
}

void PlaybackCapture::stop()
{
    m_stopped = true;
    PulseLock lock(m_connection->mainloop());
    m_connection->watchEvents(nullptr);
    if (m_follower)
        m_follower->stop();
    m_follower.reset();
}

// The owner may end this capture within its handler: the handler is called
// from a copy, and nothing of this capture is touched after it.
void PlaybackCapture::failed(PulseError error)
{
    if (const auto failure = onFailure)
        failure(error);
}

std::vector<unsigned> PlaybackCapture::recordingIndexes() const
{
    PulseLock lock(m_connection->mainloop());
    return m_follower ? m_follower->indexes() : std::vector<unsigned>();
}
