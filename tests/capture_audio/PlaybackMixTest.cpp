#include "capture/audio/PlaybackMix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr double fragment = 2048.0 / rate;
// How far behind the clock the mix goes while it waits for a late stream.
constexpr double behind = fragment + PlaybackMix::waitSeconds;

std::vector<float> constant(std::size_t frames, int channels, float value)
{
    return std::vector<float>(frames * std::size_t(channels), value);
}

double sum(std::span<const float> samples)
{
    return std::accumulate(samples.begin(), samples.end(), 0.0);
}

// What the mix let out, in order.
struct Track {
    std::vector<float> samples;

    void take(PlaybackMix &mix, double now)
    {
        const auto out = mix.mix(now);
        samples.insert(samples.end(), out.begin(), out.end());
    }
    std::size_t count(float value) const
    {
        return std::size_t(std::ranges::count_if(
            samples, [value](float sample) { return std::abs(sample - value) < 1e-6f; }));
    }
};

// Fragments of stream 1, each delivered as it was recorded.
void deliverInTime(PlaybackMix &mix, Track &track, double &now, int fragments)
{
    for (int i = 0; i < fragments; ++i) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        track.take(mix, now);
    }
}

// Two streams of one sink whose deliveries the server spaces apart, as
// PipeWire does: each comes at a phase of its own, some a little late.
struct Spacing {
    const char *name;
    // When stream 2's first fragment arrives, and its phase after stream 1's.
    double secondStarts;
    // Lateness, in seconds, of every third delivery of stream 2.
    double lateness;
};

class PlaybackMixSpacing : public testing::TestWithParam<Spacing> { };

} // namespace

TEST_P(PlaybackMixSpacing, streamsDeliveredApartAreMixedWhereTheyPlayedAndInRealTime)
{
    const Spacing spacing = GetParam();
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 2, 0);
    mix.add(2, 1, spacing.secondStarts - fragment);
    struct Delivery {
        double at;
        unsigned stream;
    };
    std::vector<Delivery> deliveries;
    for (int i = 1; i <= 300; ++i) {
        deliveries.push_back({ i * fragment, 1 });
        const double second = spacing.secondStarts + (i - 1) * fragment;
        deliveries.push_back({ second + (i % 3 == 0 ? spacing.lateness : 0), 2 });
    }
    std::ranges::sort(deliveries, {}, &Delivery::at);
    Track track;
    double now = 0;
    for (const Delivery &delivery : deliveries) {
        // The pace timer looks in between, as the capture's does.
        while (mix.nextDue(2048) < delivery.at) {
            now = mix.nextDue(2048);
            track.take(mix, now);
        }
        now = delivery.at;
        mix.push(delivery.stream,
                 delivery.stream == 1 ? constant(2048, 2, 0.5f) : constant(2048, 1, 0.25f), now);
        track.take(mix, now);
    }

    // As much audio as time passed, less at most the wait for a late one.
    EXPECT_LE(double(track.samples.size()), now * rate);
    EXPECT_GE(double(track.samples.size()), (now - behind) * rate);
    // Stream 1 alone until stream 2 starts, then both in every sample: not
    // one in turn with the other, nothing of either twice.
    const auto secondFrom = std::size_t((spacing.secondStarts - fragment) * rate);
    const auto bothFrom = std::size_t(spacing.secondStarts * rate);
    ASSERT_GT(track.samples.size(), bothFrom + 200 * 2048);
    EXPECT_TRUE(std::all_of(track.samples.begin(),
                            track.samples.begin() + std::ptrdiff_t(secondFrom),
                            [](float sample) { return sample == 0.5f; }));
    EXPECT_TRUE(std::all_of(track.samples.begin() + std::ptrdiff_t(bothFrom), track.samples.end(),
                            [](float sample) { return std::abs(sample - 0.75f) < 1e-6f; }));
}

INSTANTIATE_TEST_SUITE_P(Deliveries, PlaybackMixSpacing,
                         testing::Values(Spacing { "together", 2 * fragment, 0 },
                                         Spacing { "aQuarterPeriodApart", 2.25 * fragment, 0 },
                                         Spacing { "nearlyAPeriodApart", 2.9 * fragment, 0 },
                                         Spacing { "apartAndSometimesLate", 2.6 * fragment, 0.03 }),
                         [](const testing::TestParamInfo<Spacing> &info) {
                             return info.param.name;
                         });

TEST(PlaybackMix, aStreamLaterThanTheWaitLosesOnlyWhatWasMixedWithoutIt)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1, 0);
    mix.add(2, 1, 0);
    Track track;
    double now = 0;
    for (int i = 1; i <= 5; ++i) {
        now = i * fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        mix.push(2, constant(2048, 1, 0.25f), now);
        track.take(mix, now);
    }
    ASSERT_EQ(track.samples.size(), 5u * 2048);

    // Stream 2 falls silent for longer than the mix waits; stream 1's
    // samples leave once the wait is over, and not before.
    const int quiet = int(std::ceil(behind / fragment)) + 1;
    for (int i = 6; i <= 5 + quiet; ++i) {
        now = i * fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        track.take(mix, now);
        EXPECT_LE(double(track.samples.size()), std::max(5.0 * 2048, (now - behind) * rate + 1));
        EXPECT_GE(mix.nextDue(2048), now);
    }
    // Its late burst covers those fragments and one more: only the part
    // not yet let out is mixed, in its place beside stream 1's.
    now = (6 + quiet) * fragment;
    mix.push(1, constant(2048, 1, 0.5f), now);
    mix.push(2, constant(std::size_t(quiet + 1) * 2048, 1, 0.25f), now);
    track.take(mix, now);

    ASSERT_EQ(track.samples.size(), std::size_t(6 + quiet) * 2048);
    const std::size_t alone = track.count(0.5f);
    EXPECT_GT(alone, 0u);
    EXPECT_EQ(alone + track.count(0.75f), track.samples.size());
    EXPECT_TRUE(std::all_of(track.samples.end() - 2048, track.samples.end(),
                            [](float sample) { return sample == 0.75f; }));
}

TEST(PlaybackMix, aStallOfTheOnlyStreamIsSilenceInRealTimeAndItsLateBurstIsNotDoubled)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1, 0);
    Track track;
    double now = 0;
    deliverInTime(mix, track, now, 10);
    // Half a second without a sample: the clock goes on with silence.
    const double stalledAt = now;
    while (now < stalledAt + 0.5) {
        now += 0.01;
        track.take(mix, now);
    }
    EXPECT_EQ(sum(track.samples), 0.5 * 10 * 2048);
    EXPECT_NEAR(double(track.samples.size()), (now - behind) * rate, 2048);

    // The server catches up at once with all it recorded meanwhile; what
    // stands where silence went is dropped, so the track keeps to the clock.
    const auto stalledFrames = std::size_t((now - stalledAt) * rate);
    mix.push(1, constant(stalledFrames, 1, 0.5f), now);
    const std::size_t before = track.samples.size();
    track.take(mix, now);
    EXPECT_GT(track.samples.size(), before);
    EXPECT_LE(double(track.samples.size()), now * rate);
    EXPECT_EQ(track.samples.back(), 0.5f);

    // And from then on it is in time again.
    for (int i = 0; i < 10; ++i) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        EXPECT_EQ(mix.mix(now).size(), 2048u);
    }
}

TEST(PlaybackMix, aRecordingThatPausedIsPlacedWhereItResumes)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1, 0);
    Track track;
    double now = 0;
    deliverInTime(mix, track, now, 10);
    // Its program paused for a second: the recording delivered nothing, and
    // owes nothing for that second.
    while (now < 10 * fragment + 1) {
        now += fragment;
        track.take(mix, now);
    }
    deliverInTime(mix, track, now, 10);
    EXPECT_EQ(sum(track.samples), 0.5 * 20 * 2048);
    EXPECT_LE(double(track.samples.size()), now * rate + 1);
}

TEST(PlaybackMix, samplesRenderedAheadArePlacedFromWhereTheRecordingBegan)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1, 1.0);
    // A sink that renders ahead hands over a second at once.
    mix.push(1, constant(rate, 1, 0.5f), 1.01);
    Track track;
    track.take(mix, 1.01);
    for (double now = 1.01 + fragment; now < 2.5; now += fragment)
        track.take(mix, now);
    EXPECT_EQ(sum(track.samples), 0.5 * rate);
}

TEST(PlaybackMix, oneStreamEndingLeavesTheOthersUncut)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1, 0);
    mix.add(2, 1, 0);
    Track track;
    double now = 0;
    for (int i = 0; i < 20; ++i) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        if (i < 10)
            mix.push(2, constant(2048, 1, 0.25f), now);
        if (i == 9)
            mix.end(2);
        track.take(mix, now);
    }
    // Stream 1 is there in every sample; stream 2's last fragment is still
    // in its place.
    ASSERT_EQ(track.samples.size(), 20u * 2048);
    EXPECT_EQ(track.count(0.75f), 10u * 2048);
    EXPECT_EQ(track.count(0.5f), 10u * 2048);
    EXPECT_EQ(mix.streams(), 1u);
}

// With nothing delivered the mix is looked at once a period, and then lets
// a period's silence out: the track keeps the pace of a recording.
TEST(PlaybackMix, withNothingDeliveredSilenceComesAPeriodAtATime)
{
    for (const bool streamPlays : { false, true }) {
        PlaybackMix mix(rate, 10.0, fragment);
        if (streamPlays) {
            mix.add(1, 1, 10.0);
            mix.push(1, constant(2048, 1, 0.0f), 10.0 + fragment);
        }
        double now = 10.0 + fragment;
        std::size_t total = mix.mix(now).size();
        int looks = 0;
        while (now < 12.0) {
            now = mix.nextDue(2048);
            const auto out = mix.mix(now);
            EXPECT_EQ(sum(out), 0.0);
            EXPECT_NEAR(double(out.size()), 2048, 1);
            total += out.size();
            ++looks;
        }
        EXPECT_NEAR(looks, (12.0 - 10.0 - behind) / fragment, 2);
        EXPECT_NEAR(double(total), (now - 10.0 - behind) * rate, 2048);
    }
}

TEST(PlaybackMix, anEndedStreamIsMixedToItsLastSampleAndThenLeaves)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1, 0);
    mix.push(1, constant(1000, 1, 0.5f), 0.5);
    mix.end(1);
    const auto out = mix.mix(0.5);
    EXPECT_EQ(sum(out), 500.0);
    EXPECT_EQ(out.back(), 0.5f);
    EXPECT_EQ(mix.streams(), 0u);
}

TEST(PlaybackMix, aStreamThatRejoinsAfterAMoveKeepsWhatItHadAndNothingTwice)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 2, 0);
    mix.push(1, constant(480, 2, 0.5f), 0.5);
    mix.end(1);
    // The recording on the new sink overlaps the old one's last samples.
    mix.add(1, 1, 0.49);
    mix.push(1, constant(480, 1, 0.25f), 0.505);
    mix.end(1);
    const auto out = mix.mix(0.505);
    EXPECT_EQ(out.back(), 0.25f);
    const auto halves = std::ranges::count(out, 0.5f);
    const auto quarters = std::ranges::count(out, 0.25f);
    EXPECT_EQ(halves, 480);
    EXPECT_EQ(halves + quarters + std::ranges::count(out, 0.0f), std::ptrdiff_t(out.size()));
    EXPECT_EQ(std::ranges::count(out, 0.75f), 0);
}

namespace {

// The server holds a recording's deliveries back for a while, then hands
// over all it held one fragment after another, as PipeWire does on a loaded
// machine; meanwhile another stream may be starting, which holds the mix.
struct Hold {
    const char *name;
    double seconds;
    bool anotherStarts;
    // How much of the held stretch may be silence: what the mix let out
    // before the burst came.
    double mostSilentSeconds;
};

class PlaybackMixHold : public testing::TestWithParam<Hold> { };

} // namespace

TEST_P(PlaybackMixHold, aRecordingHeldUpIsCutOnlyWhereTheMixWentOnWithoutIt)
{
    const Hold hold = GetParam();
    constexpr int piece = 480;
    constexpr double period = double(piece) / rate;
    PlaybackMix mix(rate, 0, period);
    mix.add(1, 1, 0);
    Track track;
    // Each frame counts itself, so a lost or doubled one shows.
    float frame = 0;
    double now = 0;
    bool anotherPlays = false;
    const auto lookUntil = [&](double until) {
        while (mix.nextDue(2048) < until) {
            now = mix.nextDue(2048);
            track.take(mix, now);
        }
        now = until;
    };
    const auto deliver = [&](double at) {
        std::vector<float> samples(piece);
        for (float &sample : samples)
            sample = ++frame;
        mix.push(1, samples, at);
        if (anotherPlays)
            mix.push(2, constant(piece, 1, 0.0f), at);
        track.take(mix, at);
    };
    for (int i = 1; i <= 20; ++i) {
        lookUntil(i * period);
        deliver(now);
    }
    if (hold.anotherStarts)
        mix.add(2, 1, now);
    const double heldFrom = now;
    lookUntil(heldFrom + hold.seconds);
    for (int i = 1; i <= std::lround(hold.seconds / period); ++i)
        deliver(now + i * 1e-6);
    anotherPlays = hold.anotherStarts;
    for (int i = 1; i <= 30; ++i) {
        lookUntil(heldFrom + hold.seconds + i * period);
        deliver(now);
    }

    const auto first = std::ranges::find_if(track.samples, [](float s) { return s != 0; });
    ASSERT_NE(first, track.samples.end());
    std::vector<float> frames;
    std::size_t silent = 0;
    for (auto at = first; at != track.samples.end(); ++at) {
        if (*at == 0)
            ++silent;
        else
            frames.push_back(*at);
    }
    // Frames in order and none twice, up to what the mix still waits for.
    EXPECT_EQ(frames.front(), 1.0f);
    double lost = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ASSERT_GT(frames[i], frames[i - 1]);
        lost += frames[i] - frames[i - 1] - 1;
    }
    EXPECT_GT(frames.back(), frame - float(behind * rate) - piece);
    // Silence only where the mix went on before the burst came: the frames
    // held there are lost, or carried on after it, which the track then
    // runs ahead by.
    EXPECT_LE(double(silent), hold.mostSilentSeconds * rate + 1);
    EXPECT_LE(lost, hold.mostSilentSeconds * rate + 1);
    EXPECT_LE(double(track.samples.size()), (now + hold.mostSilentSeconds) * rate + 1);
}

INSTANTIATE_TEST_SUITE_P(Holds, PlaybackMixHold,
                         testing::Values(Hold { "whileAnotherStreamStarts", 0.15, true, 0 },
                                         Hold { "longerThanTheMixWaits",
                                                PlaybackMix::waitSeconds + 0.05, false,
                                                0.05 - 480.0 / rate }),
                         [](const testing::TestParamInfo<Hold> &info) { return info.param.name; });
