/*
 * Converts sample formats to their text names and back, and gives their sizes. The names are
 * written only in toString(), and parsing compares against its results, so the two directions
 * agree.
 */
#include "PcmFormat.h"

#include <array>

namespace {

// A new format must be added here as well, or its name will not parse.
constexpr std::array allFormats { SampleFormat::unsigned8, SampleFormat::signed16,
                                  SampleFormat::signed24,  SampleFormat::signed32,
                                  SampleFormat::float32,   SampleFormat::float64 };

}

QString toString(SampleFormat format)
{
    switch (format) {
    case SampleFormat::unsigned8:
        return QStringLiteral("u8");
    case SampleFormat::signed16:
        return QStringLiteral("s16le");
    case SampleFormat::signed24:
        return QStringLiteral("s24le");
    case SampleFormat::signed32:
        return QStringLiteral("s32le");
    case SampleFormat::float32:
        return QStringLiteral("float32le");
    case SampleFormat::float64:
        return QStringLiteral("float64le");
    }
    // Without a default case the compiler can warn of a format left out; a value outside the enum
    // is undefined behaviour here.
    Q_UNREACHABLE();
}

std::optional<SampleFormat> sampleFormatFromString(const QString &text)
{
    for (SampleFormat format : allFormats) {
        // The match is exact and case-sensitive: "S16LE" finds nothing.
        if (toString(format) == text)
            return format;
    }
    return std::nullopt;
}

int PcmFormat::bytesPerSample() const
{
    switch (sampleFormat) {
    case SampleFormat::unsigned8:
        return 1;
    case SampleFormat::signed16:
        return 2;
    // Packed, with no padding byte: a stereo frame takes 6 bytes, not 8.
    case SampleFormat::signed24:
        return 3;
    case SampleFormat::signed32:
    case SampleFormat::float32:
        return 4;
    case SampleFormat::float64:
        return 8;
    }
    Q_UNREACHABLE();
}
