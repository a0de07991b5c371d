/*
 * Turns captured PCM into the pipeline's output format in three steps: samples become floats,
 * channels are averaged into m_mono, and the resampled result lands in m_output, which
 * toSigned16() packs into 16-bit integers. create() makes a resampler only when the input rate
 * differs from the output rate, and its absence is what convert() and flush() test to skip that
 * step. Both fill m_output before they call toSigned16(), which reads its leading frames. The
 * buffers and the resampler state carry over between calls, so calls on one converter must not
 * overlap.
 */
#include "AudioConverter.h"

#include "ChannelAverage.h"

#include <soxr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies the bytes because a sample may sit at an address not aligned for T, where reading through
// a cast pointer would be undefined.
template<typename T> T load(const std::byte *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Scales integer formats by their negative full scale, so the range is -1.0 to just under 1.0:
// unsigned bytes 0, 128 and 255 give -1.0, 0.0 and 0.9921875. Float input passes through
// unclipped; toSample() limits it later.
float sampleAt(SampleFormat format, const std::byte *at)
{
    switch (format) {
    case SampleFormat::unsigned8:
        return (float(std::to_integer<std::uint8_t>(*at)) - 128.0f) / 128.0f;
    case SampleFormat::signed16:
        return float(load<std::int16_t>(at)) / 32768.0f;
    case SampleFormat::signed24: {
        // The three little-endian bytes are shifted up so their sign bit becomes bit 31, and the
        // shift back down extends it: FF FF FF becomes FFFFFF00, then -1.
        const std::int32_t raw = std::int32_t(std::to_integer<std::uint32_t>(at[0])
                                              | std::to_integer<std::uint32_t>(at[1]) << 8
                                              | std::to_integer<std::uint32_t>(at[2]) << 16)
            << 8;
        return float(raw >> 8) / 8388608.0f;
    }
    case SampleFormat::signed32:
        // The quotient is exact in double, so rounding happens once, on narrowing to float.
        return float(double(load<std::int32_t>(at)) / 2147483648.0);
    case SampleFormat::float32:
        return load<float>(at);
    case SampleFormat::float64:
        return float(load<double>(at));
    }
    return 0;
}

// Averages the channels of each frame into one sample. The loop is written
// per sample format, so the common float input runs without a switch per
// sample.
template<SampleFormat format>
void mixDown(const std::byte *input, std::size_t frames, int channels, int bytesPerSample,
             float *output)
{
    // Needs at least one channel, which create() ensures. A stereo frame of 0.5 and -0.25 sums to
    // 0.25 and yields 0.125.
    const float scale = 1.0f / float(channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            sum += sampleAt(format, input);
            input += bytesPerSample;
        }
        output[frame] = sum * scale;
    }
}

// Full scale is 1.0; what lies beyond it is clipped and NaN is silence.
// Rounds to the nearest integer, ties to even, in the default rounding mode.
std::int16_t toSample(float sample)
{
    // 0.5 becomes 16384, while 1.0 becomes 32768 and is clamped to 32767. NaN is tested first
    // because a clamp would let it through to lrintf, whose result is then unspecified.
    const float value = sample * 32768.0f;
    return std::isnan(value) ? 0
                             : std::int16_t(std::lrintf(std::clamp(value, -32768.0f, 32767.0f)));
}

using MixDown = void (*)(const std::byte *, std::size_t, int, int, float *);

// Chosen once per buffer, which leaves the format a compile-time constant inside the loop.
MixDown mixDownFor(SampleFormat format)
{
    switch (format) {
    case SampleFormat::unsigned8:
        return mixDown<SampleFormat::unsigned8>;
    case SampleFormat::signed16:
        return mixDown<SampleFormat::signed16>;
    case SampleFormat::signed24:
        return mixDown<SampleFormat::signed24>;
    case SampleFormat::signed32:
        return mixDown<SampleFormat::signed32>;
    case SampleFormat::float32:
        return [](const std::byte *input, std::size_t frames, int channels, int, float *output) {
            averageChannels(input, frames, channels, output);
        };
    case SampleFormat::float64:
        return mixDown<SampleFormat::float64>;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::create(const PcmFormat &input)
{
    // The negated comparison also refuses a NaN rate, for which every ordered comparison is false.
    if (!(input.sampleRate > 0) || !std::isfinite(input.sampleRate) || input.channels <= 0)
        return nullptr;
    std::unique_ptr<AudioConverter> converter(new AudioConverter(input));
    if (input.sampleRate == outputRate)
        return converter;
    // Float in and out with one channel, since mixing happens before resampling and only one
    // signal has to be filtered.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: conversion already runs on a worker of its own.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    converter->m_resampler
        = soxr_create(input.sampleRate, outputRate, 1, &error, &io, &quality, &runtime);
    if (error || !converter->m_resampler)
        return nullptr;
    return converter;
}

AudioConverter::AudioConverter(const PcmFormat &input) : m_input(input) { }

AudioConverter::~AudioConverter()
{
    if (m_resampler)
        soxr_delete(m_resampler);
}

std::optional<std::size_t> AudioConverter::outputCapacity(std::size_t frames) const
{
    // For 480 frames at 48000 Hz this is 240 plus 32 frames of headroom, 272.
    const double capacity = std::ceil(double(frames) * outputRate / m_input.sampleRate) + 32;
    if (!(capacity <= double(std::numeric_limits<std::uint32_t>::max())))
        return std::nullopt;
    return std::size_t(capacity);
}

std::optional<QByteArray> AudioConverter::convert(std::span<const std::byte> input)
{
    // Integer division drops a trailing partial frame: 10 bytes of 4-byte frames count as 2. No
    // whole frame is a success with empty output, distinct from the none that reports failure.
    const std::size_t frames = input.size() / std::size_t(m_input.bytesPerFrame());
    if (frames == 0)
        return QByteArray();
    const std::optional<std::size_t> capacity = outputCapacity(frames);
    if (!capacity)
        return std::nullopt;
    m_mono.resize(frames);
    mixDownFor(m_input.sampleFormat)(input.data(), frames, m_input.channels,
                                     m_input.bytesPerSample(), m_mono.data());
    if (!m_resampler) {
        m_output.assign(m_mono.begin(), m_mono.end());
        return toSigned16(frames);
    }
    m_output.resize(*capacity);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    // One call may take only part of the input, so both offsets advance until all frames are
    // consumed.
    while (consumed < frames) {
        std::size_t used = 0;
        std::size_t made = 0;
        if (soxr_process(m_resampler, m_mono.data() + consumed, frames - consumed, &used,
                         m_output.data() + produced, m_output.size() - produced, &made))
            return std::nullopt;
        consumed += used;
        produced += made;
        // Without progress in either direction the loop would never end.
        if (used == 0 && made == 0)
            break;
        // A full buffer would leave the next call no room to write.
        if (produced == m_output.size())
            m_output.resize(m_output.size() * 2);
    }
    return toSigned16(produced);
}

QByteArray AudioConverter::flush()
{
    if (!m_resampler)
        return {};
    m_output.resize(4096);
    std::size_t produced = 0;
    for (;;) {
        std::size_t made = 0;
        // Null input tells the resampler that the input has ended; calls repeat until one yields
        // nothing. An error also ends the loop, keeping what was already produced.
        if (soxr_process(m_resampler, nullptr, 0, nullptr, m_output.data() + produced,
                         m_output.size() - produced, &made)
            || made == 0)
            break;
        produced += made;
        if (produced == m_output.size())
            m_output.resize(m_output.size() * 2);
    }
    return toSigned16(produced);
}

QByteArray AudioConverter::toSigned16(std::size_t frames) const
{
    // Samples are stored in native byte order, so the promised little-endian output holds only on
    // such a machine.
    static_assert(std::endian::native == std::endian::little);
    QByteArray pcm(qsizetype(frames * sizeof(std::int16_t)), Qt::Uninitialized);
    auto *out = reinterpret_cast<std::int16_t *>(pcm.data());
    const float *in = m_output.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight samples at a time, as toSample() makes them: NaN is masked to
    // zero before the clamp, and the conversion rounds in the same mode as
    // lrintf.
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    const auto clipped = [&](const float *at) {
        const __m128 value = _mm_mul_ps(_mm_loadu_ps(at), scale);
        const __m128 number = _mm_and_ps(value, _mm_cmpord_ps(value, value));
        return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(number, low), high));
    };
    // With 20 frames this loop handles 16 and the scalar loop below the last 4; without SSE2 the
    // scalar loop handles all. Together they write every sample of the uninitialized array.
    for (; i + 8 <= frames; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_packs_epi32(clipped(in + i), clipped(in + i + 4)));
#endif
    for (; i < frames; ++i)
        out[i] = toSample(in[i]);
    return pcm;
}
