#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>

namespace SignalAnalysis {

namespace {

template<typename T> void store(std::byte *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

void encode(SampleFormat format, double value, std::byte *at)
{
    switch (format) {
    case SampleFormat::unsigned8:
        *at = std::byte(std::uint8_t(std::lround(value * 127.0) + 128));
        return;
    case SampleFormat::signed16:
        store(at, std::int16_t(std::lround(value * 32767.0)));
        return;
    case SampleFormat::signed24: {
        const auto raw = std::uint32_t(std::int32_t(std::lround(value * 8388607.0)));
        at[0] = std::byte(raw & 0xff);
        at[1] = std::byte((raw >> 8) & 0xff);
        at[2] = std::byte((raw >> 16) & 0xff);
        return;
    }
    case SampleFormat::signed32:
        store(at, std::int32_t(std::llround(value * 2147483647.0)));
        return;
    case SampleFormat::float32:
        store(at, float(value));
        return;
    case SampleFormat::float64:
        store(at, value);
        return;
    }
}

} // namespace

std::vector<std::byte> encodedSine(const PcmFormat &format, double frequency, double level,
                                   std::size_t offset, std::size_t frames)
{
    std::vector<std::byte> bytes(frames * std::size_t(format.bytesPerFrame()));
    std::byte *at = bytes.data();
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = level
            * std::sin(2 * std::numbers::pi * frequency * double(offset + i) / format.sampleRate);
        for (int channel = 0; channel < format.channels; ++channel) {
            encode(format.sampleFormat, value, at);
            at += format.bytesPerSample();
        }
    }
    return bytes;
}

std::vector<qint16> samplesOf(const std::vector<AudioFrame> &frames)
{
    std::vector<qint16> samples;
    for (const AudioFrame &frame : frames) {
        const auto *data = reinterpret_cast<const qint16 *>(frame.pcm.constData());
        samples.insert(samples.end(), data, data + frame.pcm.size() / 2);
    }
    return samples;
}

std::vector<qint16> audiblePart(const std::vector<qint16> &samples, double level)
{
    const auto loud = [level](qint16 sample) { return std::abs(sample) > level * 32768; };
    std::size_t first = 0;
    while (first < samples.size() && !loud(samples[first]))
        ++first;
    std::size_t last = samples.size();
    while (last > first && !loud(samples[last - 1]))
        --last;
    return { samples.begin() + qsizetype(first), samples.begin() + qsizetype(last) };
}

std::vector<qint16> withoutPauses(const std::vector<qint16> &samples, std::size_t shortest,
                                  double level)
{
    std::vector<qint16> kept;
    kept.reserve(samples.size());
    std::size_t quietFrom = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) <= level * 32768)
            continue;
        // The quiet run before this sample stays when it is only the tone
        // passing zero.
        if (i - quietFrom < shortest)
            kept.insert(kept.end(), samples.begin() + qsizetype(quietFrom),
                        samples.begin() + qsizetype(i));
        kept.push_back(samples[i]);
        quietFrom = i + 1;
    }
    return kept;
}

double rms(const std::vector<qint16> &samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (qint16 sample : samples)
        sum += double(sample) * double(sample);
    return std::sqrt(sum / double(samples.size())) / 32768.0;
}

double toneLevel(std::span<const qint16> samples, double frequency, int sampleRate)
{
    if (samples.empty())
        return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (const qint16 sample : samples) {
        const double current = double(sample) / 32768.0 + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious
        - coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}

double toneShare(std::span<const qint16> samples, double frequency, int sampleRate,
                 std::size_t blockSamples, double level)
{
    std::size_t blocks = 0;
    std::size_t heard = 0;
    for (std::size_t at = 0; at + blockSamples <= samples.size(); at += blockSamples) {
        ++blocks;
        if (toneLevel(samples.subspan(at, blockSamples), frequency, sampleRate) > level)
            ++heard;
    }
    return blocks == 0 ? 0 : double(heard) / double(blocks);
}

double audioPerSecond(const std::vector<AudioFrame> &frames, Track track, double from, double to)
{
    // A frame's stamp is taken when it is handed over, after its samples: the
    // audio of the first frame in the stretch came before it.
    std::optional<double> first;
    double last = 0;
    double audio = 0;
    for (const AudioFrame &frame : frames) {
        if (frame.track != track || frame.timestamp < from || frame.timestamp > to)
            continue;
        if (first)
            audio += frame.duration();
        else
            first = frame.timestamp;
        last = frame.timestamp;
    }
    return first && last > *first ? audio / (last - *first) : 0;
}

double frequency(const std::vector<qint16> &samples, int sampleRate)
{
    std::size_t crossings = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return double(crossings - 1) * sampleRate / double(last - first);
}

} // namespace SignalAnalysis
