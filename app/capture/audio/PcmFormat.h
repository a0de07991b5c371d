#pragma once

#include <QString>

#include <optional>

// Sample layouts a sound server may hand over, all interleaved and in the
// machine's (little-endian) byte order.
enum class SampleFormat { unsigned8, signed16, signed24, signed32, float32, float64 };

QString toString(SampleFormat format);
std::optional<SampleFormat> sampleFormatFromString(const QString &text);

struct PcmFormat {
    SampleFormat sampleFormat = SampleFormat::float32;
    double sampleRate = 0;
    int channels = 0;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    bool valid() const { return sampleRate > 0 && channels > 0; }

    bool operator==(const PcmFormat &) const = default;
};
