/*
 * Mixes interleaved float frames down to one channel: mono is copied, stereo goes through SSE2
 * where the build has it, and more channels are summed sample by sample. Samples are read by
 * memcpy or unaligned loads, as a byte pointer promises no float alignment.
 */
#include "ChannelAverage.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

float sampleAt(const std::byte *input, std::size_t index)
{
    float value;
    std::memcpy(&value, input + index * sizeof(float), sizeof value);
    return value;
}

void averageStereo(const std::byte *input, std::size_t frames, float *output)
{
    std::size_t frame = 0;
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f);
    // For 10 frames this runs at 0 and 4 and leaves frames 8 and 9 to the loop below, which does
    // all the work without SSE2.
    for (; frame + 4 <= frames; frame += 4) {
        const auto *at = reinterpret_cast<const float *>(input + frame * 2 * sizeof(float));
        const __m128 first = _mm_loadu_ps(at);
        const __m128 second = _mm_loadu_ps(at + 4);
        // From L0 R0 L1 R1 and L2 R2 L3 R3, elements 0 and 2 of each give L0 L1 L2 L3; elements 1
        // and 3 give the right side.
        const __m128 left = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 right = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(output + frame, _mm_mul_ps(_mm_add_ps(left, right), half));
    }
#endif
    for (; frame < frames; ++frame)
        output[frame] = (sampleAt(input, 2 * frame) + sampleAt(input, 2 * frame + 1)) * 0.5f;
}

} // namespace

void averageChannels(const std::byte *input, std::size_t frames, int channels, float *output)
{
    // memcpy must not be given null pointers, even for zero bytes.
    if (frames == 0)
        return;
    if (channels == 1) {
        std::memcpy(output, input, frames * sizeof(float));
        return;
    }
    if (channels == 2) {
        averageStereo(input, frames, output);
        return;
    }
    const auto count = std::size_t(channels);
    const float scale = 1.0f / float(channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (std::size_t channel = 0; channel < count; ++channel)
            sum += sampleAt(input, frame * count + channel);
        output[frame] = sum * scale;
    }
}
