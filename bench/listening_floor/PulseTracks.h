#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <pulse/pulseaudio.h>

class Conversion;

// Both tracks recorded as the app records them, on PulseAudio's threaded
// loop: the microphone from the default source, pinned to it, at its own
// rate and channels in 2048-frame fragments; the computer's audio as one
// recording of each playback stream of another program, through the
// monitor of the sink it plays on, at the default sink's rate, in fragments
// of 2048 frames under either server. The playback recordings are averaged
// to mono and summed by how many frames each delivered since the last batch
// left, and leave for conversion 2048 frames at a time. Streams that start are
// recorded, and one that moves is recorded again where it plays.
class PulseTracks {
public:
    // `leftOut`: a process whose playback is not the computer's audio, as the
    // app leaves out its own.
    PulseTracks(Conversion &conversion, qint64 leftOut);
    ~PulseTracks();
    PulseTracks(const PulseTracks &) = delete;
    PulseTracks &operator=(const PulseTracks &) = delete;

    // Connects and starts recording; says what failed, or nothing.
    QString start();

private:
    struct Recording {
        PulseTracks *owner = nullptr;
        std::uint32_t playback = 0;
        pa_stream *stream = nullptr;
        int channels = 0;
        // Where its next frame goes in the mix.
        std::size_t at = 0;
    };

    static void signal(pa_context *, void *loop);
    static void serverArrived(pa_context *, const pa_server_info *info, void *self);
    static void sourceArrived(pa_context *, const pa_source_info *info, int last, void *self);
    static void sinkArrived(pa_context *, const pa_sink_info *info, int last, void *self);
    static void playbackArrived(pa_context *, const pa_sink_input_info *info, int last, void *self);
    static void playbackSinkArrived(pa_context *, const pa_sink_info *info, int last,
                                    void *request);
    static void serverEvent(pa_context *, pa_subscription_event_type_t event, std::uint32_t index,
                            void *self);
    static void microphoneReadable(pa_stream *stream, std::size_t, void *self);
    static void playbackReadable(pa_stream *stream, std::size_t, void *recording);
    static void playbackStateChanged(pa_stream *stream, void *recording);

    bool await(pa_operation *operation);
    pa_stream *newStream(int rate, int channels);
    void record(std::uint32_t playback, const char *monitor, int channels);
    void mixIn(Recording &recording, const float *samples, std::size_t frames);
    void letOut();
    double now() const;

    Conversion &m_conversion;
    qint64 m_leftOut;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();

    QString m_defaultSource;
    QString m_defaultSink;
    int m_microphoneRate = 0;
    int m_microphoneChannels = 0;
    int m_mixRate = 0;
    std::vector<float> m_microphone;
    std::size_t m_microphoneFragment = 0;

    std::map<std::uint32_t, std::unique_ptr<Recording>> m_recordings;
    std::vector<float> m_mix;
};
