/*
 * Passes the model's capture calls to the audio capture service and turns its failures into
 * ServiceFailure. Source filters arrive type-erased and are unpacked before the service is called.
 * Frames travel the other way: the pipeline signals a new frame, wakeReader() resumes the
 * coroutine suspended in nextFrames(), and that drains the stream into one batch. The reader
 * handle and the closed flag tie these together, and the destructor uses both to finish a waiting
 * reader.
 */
#include "AudioCaptureAdapter.h"

#include "ServiceFailures.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

std::expected<void, ServiceFailure>
converted(const std::expected<void, AudioCaptureFailure> &result)
{
    if (!result)
        return std::unexpected(serviceFailure(result.error()));
    return {};
}

// A filter that did not come from the screen adapter cannot select any
// content.
std::optional<ContentFilter> contentOf(const SourceFilter &filter)
{
    // The pointer form of any_cast gives null for an empty or foreign value, where the reference
    // form would throw.
    if (const auto *content = std::any_cast<ContentFilter>(&filter.content))
        return *content;
    return std::nullopt;
}

} // namespace

// Suspends nextFrames() unconditionally and leaves its handle in m_reader for wakeReader(). There
// is room for one handle, so only one nextFrames() may wait at a time; a second would overwrite
// the first, which would then not be resumed.
struct AudioCaptureAdapter::Wait {
    AudioCaptureAdapter *adapter;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { adapter->m_reader = handle; }
    void await_resume() const noexcept { }
};

AudioCaptureAdapter::AudioCaptureAdapter(Clock &clock) : m_service(clock)
{
    QObject::connect(&m_service.pipeline().events(), &AudioFrameStream::frameAdded, &m_context,
                     [this] { wakeReader(); });
    // The port's own handler is looked up when a failure happens, not here, so it can be set or
    // replaced after construction. The check matters because calling an empty std::function
    // throws.
    m_service.onFailure = [this](AudioSourceFailure failure) {
        if (onFailure)
            onFailure(std::move(failure));
    };
    m_service.onMicrophoneFailure = [this](AudioSourceFailure failure) {
        if (onMicrophoneFailure)
            onMicrophoneFailure(std::move(failure));
    };
}

AudioCaptureAdapter::~AudioCaptureAdapter()
{
    // The flag must be set before the wake: the resumed reader loops back, sees it and returns an
    // empty batch. In the other order it would find no frames and suspend again on an adapter that
    // is going away. The service is still alive here, since members are destroyed after this body.
    m_closed = true;
    wakeReader();
}

void AudioCaptureAdapter::wakeReader()
{
    // The handle is cleared before resuming, because the reader may run on and store a new one
    // within resume(). Clearing afterwards would erase that new handle. With no reader waiting the
    // news is dropped, and the frames stay in the stream for the next call.
    if (m_reader)
        std::exchange(m_reader, nullptr).resume();
}

QCoro::Task<bool> AudioCaptureAdapter::requestMicrophoneForSetup()
{
    auto requesting = m_service.requestMicrophoneForSetup();
    co_return co_await std::move(requesting);
}

QCoro::Task<std::vector<AudioFrame>> AudioCaptureAdapter::nextFrames()
{
    // The pipeline's stream never ends by itself; it ends with the adapter.
    AudioFrameStream &stream = m_service.pipeline().events();
    for (;;) {
        if (m_closed)
            co_return {};
        std::vector<AudioFrame> frames;
        // Takes what is queued at once: with three frames waiting, the caller gets one vector of
        // three in stream order. An empty vector is returned only on closing, so callers can read
        // it as the end.
        while (std::optional<AudioFrame> frame = stream.take())
            frames.push_back(std::move(*frame));
        if (!frames.empty())
            co_return frames;
        Wait wait { this };
        co_await wait;
    }
}

QCoro::Task<std::expected<void, ServiceFailure>>
AudioCaptureAdapter::start(TrackSet sources, std::optional<SourceFilter> filter)
{
    std::optional<ContentFilter> content;
    // No filter is valid and goes on as nullopt. A filter that is given but cannot be unpacked is
    // refused before the service is touched.
    if (filter) {
        content = contentOf(*filter);
        if (!content)
            co_return std::unexpected(serviceFailure(CaptureFailure(CaptureError::selectSource)));
    }
    auto starting
        = m_service.start(QSet<Track>(sources.begin(), sources.end()), std::move(content));
    const auto started = co_await std::move(starting);
    co_return converted(started);
}

QCoro::Task<> AudioCaptureAdapter::stop()
{
    auto stopping = m_service.stop();
    co_await std::move(stopping);
}

QCoro::Task<std::expected<void, ServiceFailure>>
AudioCaptureAdapter::restartComputerAudio(SourceFilter filter)
{
    auto content = contentOf(filter);
    if (!content)
        co_return std::unexpected(serviceFailure(CaptureFailure(CaptureError::selectSource)));
    auto restarting = m_service.restartComputerAudio(std::move(*content));
    const auto restarted = co_await std::move(restarting);
    co_return converted(restarted);
}

QCoro::Task<std::expected<std::optional<QString>, ServiceFailure>>
AudioCaptureAdapter::microphoneDevice()
{
    auto asking = m_service.microphoneDevice();
    const auto device = co_await std::move(asking);
    // Three outcomes stay distinct: a failure, success with a device text, and success with
    // nullopt.
    if (!device)
        co_return std::unexpected(serviceFailure(device.error()));
    co_return *device;
}

QCoro::Task<std::expected<void, ServiceFailure>> AudioCaptureAdapter::restartMicrophone()
{
    auto restarting = m_service.restartMicrophone();
    const auto restarted = co_await std::move(restarting);
    co_return converted(restarted);
}

QCoro::Task<std::expected<void, ServiceFailure>>
AudioCaptureAdapter::verifySetup(SourceFilter filter)
{
    auto content = contentOf(filter);
    if (!content)
        co_return std::unexpected(serviceFailure(CaptureFailure(CaptureError::selectSource)));
    auto verifying = m_service.verifySetup(std::move(*content));
    const auto verified = co_await std::move(verifying);
    co_return converted(verified);
}

bool AudioCaptureAdapter::openSoundSettings(Track track)
{
    const bool input = track == Track::microphone;
    // The desktops' own sound settings first, then the PulseAudio mixer,
    // which opens at the input or output devices.
    const std::vector<std::pair<QString, QStringList>> programs {
        { QStringLiteral("gnome-control-center"), { QStringLiteral("sound") } },
        { QStringLiteral("systemsettings"), { QStringLiteral("kcm_pulseaudio") } },
        { QStringLiteral("pavucontrol"),
          { input ? QStringLiteral("--tab=4") : QStringLiteral("--tab=3") } },
    };
    // A program that is missing or fails to start leads to the next one. True means a process was
    // launched, not that its window has appeared.
    for (const auto &[program, arguments] : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, arguments))
            return true;
    }
    return false;
}
