#pragma once

#include "PulseConnection.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct pa_stream;

// A record stream of 32-bit float samples, interleaved, at a rate and channel
// count chosen by the caller (normally the device's own, so the server does
// no resampling). It asks for fragments of about 2048 frames, so buffers
// arrive every few tens of milliseconds instead of the server's default of
// about two seconds, without waking client and server more than needed.
class PulseRecordStream {
public:
    struct Options {
        QString source;
        int sampleRate = 0;
        int channels = 0;
        int fragmentFrames = 2048;
        // The server must not move the stream to another source, as it
        // would when the device disappears.
        bool pinned = false;
        // Records only this playback stream (sink input) of the sink whose
        // monitor is `source`. The recording ends when that stream ends or
        // moves to another sink: PulseAudio ends it, and one that PipeWire
        // moves onto another device instead fails with "no such entity".
        std::optional<unsigned> playback = std::nullopt;
        // Samples are handed over at least a fragment at a time. Recordings
        // that are mixed take all that came at once instead, without delay,
        // and a stretch the server had no samples for as silence: the mix
        // places them by the recording's count of frames.
        bool wholeFragments = true;
    };

    // Both handlers run on the server's thread.
    using Samples = std::function<void(std::span<const std::byte>)>;
    using Failure = std::function<void(PulseError)>;

    PulseRecordStream(std::shared_ptr<PulseConnection> connection, Options options);
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream &) = delete;
    PulseRecordStream &operator=(const PulseRecordStream &) = delete;

    // Ends once the stream records, or with the error that kept it from
    // starting. `failed` is told, once, when a started stream fails later;
    // from then on no samples are handed over.
    [[nodiscard]] QFuture<std::expected<void, PulseError>> start(Samples samples, Failure failed);

    // Ends the stream; no handler runs once this returns.
    void stop();

    const Options &options() const { return m_options; }
    // The server's index of the stream (its source output), once started.
    std::optional<unsigned> index() const;

private:
    static void stateChanged(pa_stream *stream, void *self);
    static void readable(pa_stream *stream, std::size_t bytes, void *self);
    static void moved(pa_stream *stream, void *self);
    static void abandonedStateChanged(pa_stream *stream, void *);
    bool onItsSource() const;
    void fail(PulseError error);
    void take(std::span<const std::byte> piece);
    void hand(std::span<const std::byte> samples);
    void finishStart(std::expected<void, PulseError> result);

    std::shared_ptr<PulseConnection> m_connection;
    Options m_options;
    pa_stream *m_stream = nullptr;
    std::optional<QPromise<std::expected<void, PulseError>>> m_starting;
    Samples m_samples;
    std::vector<std::byte> m_pending;
    std::size_t m_fragmentBytes = 0;
    Failure m_failed;
};
