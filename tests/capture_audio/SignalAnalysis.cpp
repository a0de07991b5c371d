#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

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

std::vector<double> toneSharesWhileSounding(std::span<const qint16> samples,
                                            std::span<const double> frequencies, int sampleRate,
                                            std::size_t blockSamples, double level)
{
    std::vector<std::size_t> heard(frequencies.size(), 0);
    std::size_t sounding = 0;
    for (std::size_t at = 0; at + blockSamples <= samples.size(); at += blockSamples) {
        bool any = false;
        for (std::size_t i = 0; i < frequencies.size(); ++i) {
            if (toneLevel(samples.subspan(at, blockSamples), frequencies[i], sampleRate) > level) {
                ++heard[i];
                any = true;
            }
        }
        sounding += any ? 1 : 0;
    }
    std::vector<double> shares;
    for (const std::size_t each : heard)
        shares.push_back(sounding == 0 ? 0 : double(each) / double(sounding));
    return shares;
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

namespace {

// A correlation this clear between a block of one of three equally loud
// noises and their mix is the block (about 0.5 where it lies, and a few
// hundredths elsewhere); a second place is counted only when clearer still.
constexpr double foundCorrelation = 0.3;
constexpr double repeatedCorrelation = 0.4;

// Normalised correlation of blocks of a played signal with stretches of a
// track: 1 for the same shape, whatever the level.
class Correlation {
public:
    Correlation(std::span<const qint16> track, std::span<const qint16> played, std::size_t block)
        : m_track(track.begin(), track.end()), m_played(played.begin(), played.end()),
          m_trackEnergy(energies(m_track)), m_playedEnergy(energies(m_played)), m_block(block)
    {
    }

    double at(std::size_t playedAt, std::size_t trackAt) const
    {
        const float *a = m_played.data() + playedAt;
        const float *b = m_track.data() + trackAt;
        // Four sums at once, as a compiler keeps a single float sum in order.
        float sums[4] = {};
        std::size_t i = 0;
        for (; i + 4 <= m_block; i += 4) {
            for (std::size_t j = 0; j < 4; ++j)
                sums[j] += a[i + j] * b[i + j];
        }
        for (; i < m_block; ++i)
            sums[0] += a[i] * b[i];
        const double dot = double(sums[0]) + sums[1] + sums[2] + sums[3];
        const double energy = energyOf(m_playedEnergy, playedAt) * energyOf(m_trackEnergy, trackAt);
        return energy > 0 ? dot / std::sqrt(energy) : 0;
    }

    std::size_t trackSize() const { return m_track.size(); }
    std::size_t playedSize() const { return m_played.size(); }

private:
    static std::vector<double> energies(const std::vector<float> &samples)
    {
        std::vector<double> sums(samples.size() + 1, 0.0);
        for (std::size_t i = 0; i < samples.size(); ++i)
            sums[i + 1] = sums[i] + double(samples[i]) * samples[i];
        return sums;
    }

    double energyOf(const std::vector<double> &sums, std::size_t at) const
    {
        return std::max(sums[at + m_block] - sums[at], 0.0);
    }

    std::vector<float> m_track;
    std::vector<float> m_played;
    std::vector<double> m_trackEnergy;
    std::vector<double> m_playedEnergy;
    std::size_t m_block;
};

// How far the track is ahead of the played signal: where a few stretches of
// the track lie in the signal, the middle of their answers.
std::optional<std::ptrdiff_t> offsetOf(const Correlation &correlation, std::size_t block)
{
    if (correlation.trackSize() < 6 * block || correlation.playedSize() < block)
        return std::nullopt;
    std::vector<std::ptrdiff_t> offsets;
    for (std::size_t part = 1; part <= 5; ++part) {
        const std::size_t trackAt = correlation.trackSize() * part / 6;
        double best = 0;
        std::ptrdiff_t bestAt = 0;
        for (std::size_t playedAt = 0; playedAt + block <= correlation.playedSize(); ++playedAt) {
            const double value = correlation.at(playedAt, trackAt);
            if (value > best) {
                best = value;
                bestAt = std::ptrdiff_t(playedAt);
            }
        }
        if (best >= foundCorrelation)
            offsets.push_back(std::ptrdiff_t(trackAt) - bestAt);
    }
    if (offsets.empty())
        return std::nullopt;
    std::ranges::sort(offsets);
    return offsets[offsets.size() / 2];
}

// The block's best place within `search` of where it is expected, and
// whether the track holds it clearly somewhere else too.
struct Found {
    double correlation = 0;
    std::ptrdiff_t at = 0;
    bool twice = false;
};

Found find(const Correlation &correlation, std::size_t playedAt, std::ptrdiff_t expected,
           std::ptrdiff_t search, std::size_t block)
{
    Found found;
    std::vector<std::ptrdiff_t> clear;
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(expected - search, 0);
    const std::ptrdiff_t to
        = std::min(expected + search, std::ptrdiff_t(correlation.trackSize() - block));
    for (std::ptrdiff_t at = from; at <= to; ++at) {
        const double value = correlation.at(playedAt, std::size_t(at));
        if (value > found.correlation) {
            found.correlation = value;
            found.at = at;
        }
        if (value >= repeatedCorrelation)
            clear.push_back(at);
    }
    found.twice = std::ranges::any_of(
        clear, [&](std::ptrdiff_t at) { return std::abs(at - found.at) >= std::ptrdiff_t(block); });
    return found;
}

} // namespace

// Each block is looked for where the blocks before it put it. A pause that
// the server itself made while recording (a stall of the whole graph) moves
// every later block in the track, as the track keeps time and the witness
// does not: it costs the block where it happened, found anew further away.
BlockPlacement placeBlocks(std::span<const qint16> track, std::span<const qint16> sounded,
                           std::size_t blockSamples, std::size_t searchSamples,
                           std::size_t placeSamples)
{
    const Correlation correlation(track, sounded, blockSamples);
    BlockPlacement placement;
    auto offset = offsetOf(correlation, blockSamples);
    if (!offset)
        return placement;
    const auto search = std::ptrdiff_t(searchSamples);
    // How far a whole stall may move what follows.
    const auto farther = std::ptrdiff_t(track.size() / 10);
    for (std::size_t playedAt = 0; playedAt + blockSamples <= sounded.size();
         playedAt += blockSamples) {
        const std::ptrdiff_t expected = std::ptrdiff_t(playedAt) + *offset;
        // Only blocks that belong well within the track are counted.
        if (expected - search < 0
            || expected + search + std::ptrdiff_t(blockSamples) > std::ptrdiff_t(track.size()))
            continue;
        ++placement.blocks;
        Found found = find(correlation, playedAt, expected, search, blockSamples);
        if (found.correlation < foundCorrelation)
            found = find(correlation, playedAt, expected, farther, blockSamples);
        if (found.correlation < foundCorrelation)
            continue;
        ++placement.found;
        if (std::abs(found.at - expected) <= std::ptrdiff_t(placeSamples))
            ++placement.inPlace;
        if (found.twice)
            ++placement.repeated;
        offset = found.at - std::ptrdiff_t(playedAt);
    }
    return placement;
}

} // namespace SignalAnalysis
