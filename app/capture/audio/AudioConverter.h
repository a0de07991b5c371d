#pragma once

#include "PcmFormat.h"

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct soxr;

// Turns interleaved PCM of one input format into 24 kHz mono signed 16-bit
// little-endian samples: channels are averaged, the rate is changed by a
// high-quality resampler that keeps its state from one buffer to the next.
class AudioConverter {
public:
    static constexpr int outputRate = 24000;

    // None when the format cannot be converted (no rate, no channel).
    static std::unique_ptr<AudioConverter> create(const PcmFormat &input);
    ~AudioConverter();
    AudioConverter(const AudioConverter &) = delete;
    AudioConverter &operator=(const AudioConverter &) = delete;

    const PcmFormat &inputFormat() const { return m_input; }

    // Output frames a buffer of `frames` input frames needs at most; none
    // when that does not fit in 32 bits.
    std::optional<std::size_t> outputCapacity(std::size_t frames) const;

    // Converts the whole frames of `input`. The result may be empty while the
    // resampler fills; none when the resampler fails.
    std::optional<QByteArray> convert(std::span<const std::byte> input);

    // What the resampler still holds at the end of the input; the converter
    // takes no further input afterwards.
    QByteArray flush();

private:
    explicit AudioConverter(const PcmFormat &input);
    QByteArray toSigned16(std::size_t frames) const;

    PcmFormat m_input;
    soxr *m_resampler = nullptr;
    std::vector<float> m_mono;
    std::vector<float> m_output;
};
