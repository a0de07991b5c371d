#include "capture/audio/AudioPipeline.h"
#include "FrameCollector.h"
#include "SignalAnalysis.h"
#include "capture/audio/AudioConverter.h"

#include <QThread>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace SignalAnalysis;

namespace {

void waitIdle(AudioPipeline &pipeline)
{
    while (pipeline.pending() > 0)
        QThread::usleep(100);
}

std::vector<AudioFrame> drain(AudioPipeline &pipeline)
{
    std::vector<AudioFrame> frames;
    while (auto frame = pipeline.events().take())
        frames.push_back(std::move(*frame));
    return frames;
}

// Feeds `seconds` of a sine in 20 ms buffers, one at a time, as a capture
// callback would, and collects every frame delivered.
std::vector<AudioFrame> feedSine(AudioPipeline &pipeline, const PcmFormat &format, Track track,
                                 double frequency, double seconds, double level = 0.5)
{
    std::vector<AudioFrame> frames;
    const auto total = std::size_t(std::lround(seconds * format.sampleRate));
    const auto chunk = std::size_t(std::lround(0.02 * format.sampleRate));
    for (std::size_t offset = 0; offset < total; offset += chunk) {
        const auto samples
            = encodedSine(format, frequency, level, offset, std::min(chunk, total - offset));
        pipeline.submit(samples, format, track, double(offset) / format.sampleRate);
        waitIdle(pipeline);
        for (AudioFrame &frame : drain(pipeline))
            frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<AudioFrame> flushed(AudioPipeline &pipeline, std::vector<AudioFrame> frames)
{
    pipeline.flush();
    for (AudioFrame &frame : drain(pipeline))
        frames.push_back(std::move(frame));
    return frames;
}

struct FormatCase {
    const char *name;
    PcmFormat format;
};

class PipelineFormats : public testing::TestWithParam<FormatCase> { };

} // namespace

TEST_P(PipelineFormats, becomeTwentyFourKilohertzMonoWithSignalAndLengthKept)
{
    const PcmFormat format = GetParam().format;
    AudioPipeline pipeline;
    pipeline.start();
    const auto frames = flushed(pipeline, feedSine(pipeline, format, Track::microphone, 1000, 1.0));

    ASSERT_FALSE(frames.empty());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].sequence, i);
        EXPECT_EQ(frames[i].sampleRate, 24000);
        EXPECT_EQ(frames[i].track, Track::microphone);
        EXPECT_EQ(frames[i].pcm.size() % 2, 0);
    }
    const auto samples = samplesOf(frames);
    // One second in, one second out: the resampler's tail is not lost.
    EXPECT_NEAR(double(samples.size()), 24000.0, 2.0);
    const std::vector<qint16> middle(samples.begin() + 2400, samples.end() - 2400);
    EXPECT_NEAR(frequency(middle, 24000), 1000.0, 5.0);
    EXPECT_NEAR(rms(middle), 0.5 / std::sqrt(2.0), 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, PipelineFormats,
    testing::Values(
        FormatCase { "float_stereo_48kHz_is_halved", { SampleFormat::float32, 48000, 2 } },
        FormatCase { "s16_mono_8kHz_is_upsampled", { SampleFormat::signed16, 8000, 1 } },
        FormatCase { "u8_mono_16kHz", { SampleFormat::unsigned8, 16000, 1 } },
        FormatCase { "s16_stereo_44_1kHz", { SampleFormat::signed16, 44100, 2 } },
        FormatCase { "packed_s24_six_channels_96kHz", { SampleFormat::signed24, 96000, 6 } },
        FormatCase { "s32_eight_channels_192kHz", { SampleFormat::signed32, 192000, 8 } },
        FormatCase { "float64_four_channels_22_05kHz", { SampleFormat::float64, 22050, 4 } },
        FormatCase { "float_mono_24kHz_needs_no_resampling", { SampleFormat::float32, 24000, 1 } }),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(AudioConverter, outputCapacityAllowsForTheRateChangeAndSomeSlack)
{
    struct Case {
        const char *name;
        double rate;
        std::size_t frames;
        std::optional<std::size_t> capacity;
    };
    const Case cases[] = {
        { "2048 frames at 48 kHz", 48000, 2048, 1056 },
        { "4410 frames at 44.1 kHz", 44100, 4410, 2432 },
        { "24 kHz input keeps its length", 24000, 1000, 1032 },
        { "a capacity beyond 32 bits is refused", 1, std::size_t(1) << 32, std::nullopt },
    };
    for (const Case &each : cases) {
        auto converter = AudioConverter::create({ SampleFormat::float32, each.rate, 1 });
        ASSERT_TRUE(converter) << each.name;
        EXPECT_EQ(converter->outputCapacity(each.frames), each.capacity) << each.name;
    }
}

TEST(AudioConverter, formatsWithoutRateOrChannelsAreRefused)
{
    EXPECT_FALSE(AudioConverter::create({ SampleFormat::float32, 0, 2 }));
    EXPECT_FALSE(AudioConverter::create({ SampleFormat::float32, -48000, 2 }));
    EXPECT_FALSE(AudioConverter::create({ SampleFormat::float32, 48000, 0 }));
}

TEST(AudioConverter, fullScaleAndBadSamplesAreClippedNotWrapped)
{
    auto converter = AudioConverter::create({ SampleFormat::float32, 24000, 1 });
    const float input[] = { 2.0f, -2.0f, 1.0f, -1.0f, NAN };
    const auto pcm = converter->convert(std::as_bytes(std::span(input)));
    ASSERT_TRUE(pcm);
    const auto *out = reinterpret_cast<const qint16 *>(pcm->constData());
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 32767);
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 0);
}

std::vector<qint16> convertedAtOutputRate(const std::vector<float> &input)
{
    auto converter = AudioConverter::create({ SampleFormat::float32, 24000, 1 });
    const auto pcm = converter->convert(std::as_bytes(std::span(input)));
    if (!pcm)
        return {};
    const auto *samples = reinterpret_cast<const qint16 *>(pcm->constData());
    return { samples, samples + pcm->size() / 2 };
}

// Each edge value sits at every place of a buffer whose length is no multiple
// of any vector width, so it goes through the bulk of the loop and its end.
TEST(AudioConverter, edgeValuesBecomeTheSameSampleWhereverTheyStand)
{
    constexpr float lsb = 1.0f / 32768;
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    struct Case {
        float input;
        qint16 expected;
    };
    const Case cases[] = {
        { 1.0f, 32767 },
        { -1.0f, -32768 },
        { std::nextafter(1.0f, 2.0f), 32767 },
        { std::nextafter(-1.0f, -2.0f), -32768 },
        { 32767 * lsb, 32767 },
        { 32766.5f * lsb, 32766 },
        { -32767.5f * lsb, -32768 },
        { std::numeric_limits<float>::max(), 32767 },
        { std::numeric_limits<float>::lowest(), -32768 },
        { inf, 32767 },
        { -inf, -32768 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { -std::numeric_limits<float>::quiet_NaN(), 0 },
        { denormal, 0 },
        { -denormal, 0 },
        { std::numeric_limits<float>::min(), 0 },
        { 0.0f, 0 },
        { -0.0f, 0 },
        // Halfway between two samples goes to the even one.
        { 0.5f * lsb, 0 },
        { 1.5f * lsb, 2 },
        { 2.5f * lsb, 2 },
        { -0.5f * lsb, 0 },
        { -1.5f * lsb, -2 },
        { -2.5f * lsb, -2 },
        { std::nextafter(0.5f * lsb, 1.0f), 1 },
        { 0.25f, 8192 },
        { -0.3f, -9830 },
    };
    constexpr std::size_t length = 37;
    for (const Case &each : cases) {
        SCOPED_TRACE(testing::Message() << "input " << each.input);
        for (std::size_t place = 0; place < length; ++place) {
            std::vector<float> input(length, 0.0f);
            input[place] = each.input;
            const auto output = convertedAtOutputRate(input);
            ASSERT_EQ(output.size(), length);
            EXPECT_EQ(output[place], each.expected) << "at " << place;
        }
    }
}

// Every sample value and every point halfway between two, over full scale and
// beyond, becomes what lrintf makes of the clipped value.
TEST(AudioConverter, everyStepOfFullScaleRoundsAsLrintf)
{
    std::vector<float> input;
    for (int step = -2 * 34000; step <= 2 * 34000; ++step)
        input.push_back(float(step) / 65536.0f);
    const auto output = convertedAtOutputRate(input);
    ASSERT_EQ(output.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto expected
            = qint16(std::lrintf(std::clamp(input[i] * 32768.0f, -32768.0f, 32767.0f)));
        ASSERT_EQ(output[i], expected) << "input " << input[i];
    }
}

TEST(AudioPipeline, acceptsBuffersOnlyWhileStarted)
{
    const PcmFormat format { SampleFormat::float32, 24000, 1 };
    AudioPipeline pipeline;
    EXPECT_TRUE(feedSine(pipeline, format, Track::microphone, 440, 0.1).empty());
    pipeline.start();
    EXPECT_FALSE(feedSine(pipeline, format, Track::microphone, 440, 0.1).empty());
    pipeline.stop();
    EXPECT_TRUE(feedSine(pipeline, format, Track::microphone, 440, 0.1).empty());
    pipeline.flush();
    EXPECT_EQ(pipeline.events().unread(), 0u);
}

TEST(AudioPipeline, sequenceNumbersCountPerTrackAndAcrossSessions)
{
    const PcmFormat format { SampleFormat::float32, 24000, 1 };
    AudioPipeline pipeline;
    pipeline.start();
    const auto microphone = feedSine(pipeline, format, Track::microphone, 440, 0.1);
    ASSERT_EQ(microphone.size(), 5u);
    const auto system = feedSine(pipeline, format, Track::system, 440, 0.04);
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[0].sequence, 0u);
    EXPECT_EQ(system[1].sequence, 1u);

    pipeline.stop();
    pipeline.start();
    const auto next = feedSine(pipeline, format, Track::microphone, 440, 0.02);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].sequence, 5u);
}

TEST(AudioPipeline, workAdmittedBeforeAStopIsNeverDelivered)
{
    const PcmFormat format { SampleFormat::float32, 192000, 8 };
    const auto samples = encodedSine(format, 440, 0.5, 0, 192000);
    AudioPipeline pipeline;
    pipeline.start();
    for (int i = 0; i < AudioPipeline::maxPending; ++i)
        pipeline.submit(samples, format, Track::system, i);
    pipeline.stop();
    const std::size_t deliveredBeforeStop = pipeline.events().unread();
    pipeline.start();
    waitIdle(pipeline);
    pipeline.flush();
    EXPECT_EQ(pipeline.events().unread(), deliveredBeforeStop);
}

TEST(AudioPipeline, refusesBuffersBeyondEightInFlight)
{
    const PcmFormat format { SampleFormat::float32, 192000, 8 };
    const auto samples = encodedSine(format, 440, 0.5, 0, 96000);
    AudioPipeline pipeline;
    pipeline.start();
    for (int i = 0; i < 40; ++i) {
        pipeline.submit(samples, format, Track::system, i);
        EXPECT_LE(pipeline.pending(), AudioPipeline::maxPending);
    }
    waitIdle(pipeline);
    // Far fewer than 40 conversions ran; none was queued beyond the limit.
    EXPECT_LT(drain(pipeline).size(), 40u);
    // Once the work has finished, buffers are admitted again.
    EXPECT_EQ(feedSine(pipeline, format, Track::system, 440, 0.02).size(), 1u);
}

TEST(AudioPipeline, anUnreadStreamKeepsTheNewest32Frames)
{
    const PcmFormat format { SampleFormat::float32, 24000, 1 };
    AudioPipeline pipeline;
    pipeline.start();
    const auto samples = encodedSine(format, 440, 0.5, 0, 480);
    for (int i = 0; i < 40; ++i) {
        pipeline.submit(samples, format, Track::microphone, i);
        waitIdle(pipeline);
    }
    const auto frames = drain(pipeline);
    ASSERT_EQ(frames.size(), 32u);
    EXPECT_EQ(frames.front().sequence, 8u);
    EXPECT_EQ(frames.back().sequence, 39u);
}

TEST(AudioPipeline, aChangeOfInputRateKeepsTheTrackGoingWithoutLoss)
{
    AudioPipeline pipeline;
    pipeline.start();
    auto frames
        = feedSine(pipeline, { SampleFormat::float32, 48000, 2 }, Track::microphone, 500, 0.5);
    const auto after
        = feedSine(pipeline, { SampleFormat::signed16, 44100, 1 }, Track::microphone, 500, 0.5);
    frames.insert(frames.end(), after.begin(), after.end());
    frames = flushed(pipeline, std::move(frames));
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].sequence, i);
    EXPECT_NEAR(double(samplesOf(frames).size()), 24000.0, 4.0);
}

TEST(AudioPipeline, refusedBuffersLeaveAGapOfTheirCountInTheirTrack)
{
    // Slow to convert, so that back-to-back buffers overtake the worker.
    const PcmFormat format { SampleFormat::float32, 192000, 8 };
    const auto samples = encodedSine(format, 440, 0.5, 0, 9600);
    AudioPipeline pipeline;
    pipeline.start();
    std::vector<AudioFrame> frames;
    for (int i = 0; i < 200; ++i) {
        pipeline.submit(samples, format, i % 4 == 0 ? Track::microphone : Track::system, i);
        // Read as the consumer does, so that no frame is pushed out unread.
        for (AudioFrame &frame : drain(pipeline))
            frames.push_back(std::move(frame));
    }
    // Once the worker has caught up, one more buffer of each track is
    // admitted behind the last refusals.
    for (const Track track : { Track::microphone, Track::system }) {
        waitIdle(pipeline);
        pipeline.submit(samples, format, track, 200);
    }
    waitIdle(pipeline);
    for (AudioFrame &frame : drain(pipeline))
        frames.push_back(std::move(frame));
    ASSERT_GT(pipeline.refused(), 0u);
    ASSERT_LT(pipeline.refused(), 200u);

    std::uint64_t gaps = 0;
    for (const Track track : { Track::microphone, Track::system }) {
        SCOPED_TRACE(toString(track).toStdString());
        std::vector<quint64> numbers;
        for (const AudioFrame &frame : frames) {
            if (frame.track == track)
                numbers.push_back(frame.sequence);
        }
        ASSERT_FALSE(numbers.empty());
        EXPECT_TRUE(std::ranges::is_sorted(numbers));
        EXPECT_EQ(std::ranges::adjacent_find(numbers), numbers.end());
        gaps += numbers.back() + 1 - numbers.size();
    }
    // Every buffer is accounted for: delivered, or a gap the backend sees.
    EXPECT_EQ(gaps, pipeline.refused());
    EXPECT_EQ(frames.size() + pipeline.refused(), 202u);

    // Buffers offered while stopped were never wanted: no gap, no count.
    pipeline.stop();
    const std::uint64_t refusedWhileRunning = pipeline.refused();
    for (int i = 0; i < 20; ++i)
        pipeline.submit(samples, format, Track::system, i);
    pipeline.start();
    const auto next = feedSine(pipeline, format, Track::system, 440, 0.05);
    ASSERT_FALSE(next.empty());
    quint64 lastSystem = 0;
    for (const AudioFrame &frame : frames) {
        if (frame.track == Track::system)
            lastSystem = frame.sequence;
    }
    EXPECT_EQ(pipeline.refused(), refusedWhileRunning);
    EXPECT_EQ(next.front().sequence, lastSystem + 1);
}

namespace {

QCoro::Task<> readUntilClosed(AudioFrameStream &stream, std::vector<AudioFrame> &frames,
                              bool &ended)
{
    while (std::optional<AudioFrame> frame = co_await stream.next())
        frames.push_back(std::move(*frame));
    ended = true;
}

} // namespace

// Sixty seconds of two-track audio reach a reader awaiting next(), fed as
// fast as conversion goes rather than in real time: the reader's wake-ups
// race the worker all the same. The stream then goes while the reader
// waits, and once more after a reader's task was dropped mid-wait; under
// the address sanitizer any call into freed memory fails the run.
TEST(AudioFrameStream, aWaitingReaderGetsEveryFrameAndEndsWithTheStream)
{
    const PcmFormat format { SampleFormat::float32, 48000, 2 };
    const auto buffer = encodedSine(format, 440, 0.5, 0, 2048);
    const int buffersPerTrack = 60 * 48000 / 2048;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        auto pipeline = std::make_unique<AudioPipeline>();
        pipeline->start();
        std::vector<AudioFrame> frames;
        bool ended = false;
        auto reader = readUntilClosed(pipeline->events(), frames, ended);
        std::atomic<bool> fed = false;
        std::thread feeder([&] {
            for (int i = 0; i < 2 * buffersPerTrack; ++i) {
                while (pipeline->pending() >= AudioPipeline::maxPending
                       || pipeline->events().unread() > 16)
                    std::this_thread::yield();
                pipeline->submit(buffer, format, i % 2 ? Track::system : Track::microphone,
                                 i / 2 * 2048.0 / 48000);
            }
            fed = true;
        });
        ASSERT_TRUE(waitUntil([&] { return fed.load(); }, 120000));
        feeder.join();
        waitIdle(*pipeline);
        pipeline->flush();
        ASSERT_TRUE(waitUntil([&] { return pipeline->events().unread() == 0; }));
        waitUntil([] { return false; }, 20);
        EXPECT_FALSE(ended);
        EXPECT_EQ(pipeline->refused(), 0u);

        for (const Track track : { Track::microphone, Track::system }) {
            std::vector<AudioFrame> ofTrack;
            std::ranges::copy_if(frames, std::back_inserter(ofTrack),
                                 [track](const AudioFrame &frame) { return frame.track == track; });
            for (std::size_t i = 0; i < ofTrack.size(); ++i)
                ASSERT_EQ(ofTrack[i].sequence, i);
            EXPECT_NEAR(double(samplesOf(ofTrack).size()) / 24000,
                        double(buffersPerTrack) * 2048 / 48000, 0.01);
        }

        pipeline.reset();
        EXPECT_TRUE(ended);
    }

    auto pipeline = std::make_unique<AudioPipeline>();
    pipeline->start();
    std::vector<AudioFrame> frames;
    bool ended = false;
    readUntilClosed(pipeline->events(), frames, ended);
    pipeline->submit(buffer, format, Track::system, 0);
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 1; }));
    pipeline.reset();
    EXPECT_TRUE(ended);
}

// The worker converts a batch of buffers in one go: a reader already
// waiting wakes once, at the end of the batch, with every frame of it, and
// frames added to a stream that was not empty announce nothing.
TEST(AudioFrameStream, framesAddedWhileHeldAreAnnouncedOnceWhenReleased)
{
    AudioFrameStream stream;
    int announced = 0;
    QObject::connect(&stream, &AudioFrameStream::frameAdded, [&announced] { ++announced; });
    std::vector<AudioFrame> frames;
    bool ended = false;
    auto reader = readUntilClosed(stream, frames, ended);

    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        stream.holdAnnouncements();
        for (int i = 0; i < 3; ++i)
            stream.add(
                AudioFrame(Track::system, quint64(3 * batch + i), 0, 24000, QByteArray(960, '\0')));
        waitUntil([] { return false; }, 20);
        EXPECT_EQ(announced, batch);
        EXPECT_EQ(frames.size(), std::size_t(3 * batch));
        stream.releaseAnnouncements();
        EXPECT_TRUE(waitUntil([&] { return frames.size() == std::size_t(3 * batch + 3); }));
        EXPECT_EQ(announced, batch + 1);
    }
    stream.close();
    EXPECT_TRUE(ended);
}
