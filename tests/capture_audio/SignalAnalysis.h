#pragma once

#include "AudioFrame.h"
#include "capture/audio/PcmFormat.h"

#include <QByteArray>

#include <cstddef>
#include <span>
#include <vector>

// Builds test signals in any sample format and measures what comes out.
namespace SignalAnalysis {

// `frames` frames of a sine (the same in every channel), starting at frame
// `offset` of the signal, encoded in `format`.
std::vector<std::byte> encodedSine(const PcmFormat &format, double frequency, double level,
                                   std::size_t offset, std::size_t frames);

// The 16-bit samples of frames, joined in order.
std::vector<qint16> samplesOf(const std::vector<AudioFrame> &frames);

// The samples between the first and the last sound above the level, so that
// silence around a played signal does not count.
std::vector<qint16> audiblePart(const std::vector<qint16> &samples, double level = 0.05);

// The samples without every stretch of at least `shortest` samples that stays
// at or below the level: a pause inside a tone, where the tone itself only
// passes zero for a sample or two.
std::vector<qint16> withoutPauses(const std::vector<qint16> &samples, std::size_t shortest,
                                  double level = 0.05);

// Root mean square level, 1.0 being full scale.
double rms(const std::vector<qint16> &samples);

// Amplitude (1.0 being full scale) of one frequency in the samples, by the
// Goertzel algorithm; other tones barely count.
double toneLevel(std::span<const qint16> samples, double frequency, int sampleRate);

// The share (0..1) of the whole blocks of `blockSamples` in which the tone is
// above the level: how much of the time a program is there.
double toneShare(std::span<const qint16> samples, double frequency, int sampleRate,
                 std::size_t blockSamples, double level);

// Where the blocks of a signal, as it sounded, landed in a recorded track
// that mixes it with others: each block of `blockSamples` is looked for
// within `searchSamples` of where the blocks before it put it (further only
// when it is not there). A block is found where it correlates clearly with
// the track, in place within `placeSamples` of where the blocks before it
// put it, and repeated where the track holds it twice.
struct BlockPlacement {
    std::size_t blocks = 0;
    std::size_t found = 0;
    std::size_t inPlace = 0;
    std::size_t repeated = 0;

    double inPlaceShare() const { return blocks == 0 ? 0 : double(inPlace) / double(blocks); }
};
BlockPlacement placeBlocks(std::span<const qint16> track, std::span<const qint16> sounded,
                           std::size_t blockSamples, std::size_t searchSamples,
                           std::size_t placeSamples);

// The share (0..1) of each tone among the whole blocks in which any of them
// is above the level: how much of the time each program is there while the
// programs sound. A block that holds none is a pause that a player or a
// sound server held up under load plays into every program, which any
// recording holds.
std::vector<double> toneSharesWhileSounding(std::span<const qint16> samples,
                                            std::span<const double> frequencies, int sampleRate,
                                            std::size_t blockSamples, double level);

// Seconds of audio one track carried per second of its frames' timestamps,
// between the first and the last of its frames stamped within [from, to].
double audioPerSecond(const std::vector<AudioFrame> &frames, Track track, double from, double to);

// Frequency from the number of upward zero crossings.
double frequency(const std::vector<qint16> &samples, int sampleRate);

} // namespace SignalAnalysis
