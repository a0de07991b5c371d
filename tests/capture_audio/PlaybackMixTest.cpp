#include "capture/PlaybackMix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr double fragment = 2048.0 / rate;

std::vector<float> constant(std::size_t frames, int channels, float value)
{
    return std::vector<float>(frames * std::size_t(channels), value);
}

double sum(std::span<const float> samples)
{
    return std::accumulate(samples.begin(), samples.end(), 0.0);
}

} // namespace

TEST(PlaybackMix, streamsAreAddedWithoutASampleDroppedOrDoubled)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 2);
    mix.add(2, 1);
    std::size_t mixed = 0;
    for (int i = 1; i <= 50; ++i) {
        const double now = i * fragment;
        // A stereo stream averaged to mono; a mono one that begins one
        // fragment later and is then waited for.
        mix.push(1, constant(2048, 2, 0.25f), now);
        const auto out = mix.mix(now);
        ASSERT_EQ(out.size(), 2048u);
        EXPECT_FLOAT_EQ(out.front(), i == 1 ? 0.25f : 0.75f);
        EXPECT_FLOAT_EQ(out.back(), i == 1 ? 0.25f : 0.75f);
        mixed += out.size();
        mix.push(2, constant(2048, 1, 0.5f), now);
        EXPECT_TRUE(mix.mix(now).empty()) << "waits for the first stream's next fragment";
    }
    EXPECT_EQ(mixed, 50u * 2048);
}

TEST(PlaybackMix, aLateStreamHoldsTheOthersForTheWaitOnlyAndLosesWhatWasMixedWithoutIt)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1);
    mix.add(2, 1);
    mix.push(1, constant(2048, 1, 0.5f), fragment);
    mix.push(2, constant(2048, 1, 0.25f), fragment);
    ASSERT_EQ(mix.mix(fragment).size(), 2048u);

    // Stream 2 falls silent for three fragments; stream 1's samples each
    // leave when their wait is over, and not before.
    std::vector<float> out;
    double now = fragment;
    for (int i = 0; i < 3; ++i) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        EXPECT_TRUE(mix.mix(now).empty());
        const auto due = mix.nextDue();
        ASSERT_TRUE(due.has_value());
        EXPECT_DOUBLE_EQ(*due, now + PlaybackMix::waitSeconds);
        const auto left = mix.mix(*due);
        EXPECT_EQ(left.size(), 2048u);
        out.insert(out.end(), left.begin(), left.end());
    }
    // Its late burst covers those three fragments and one more: only the
    // one more is mixed, in its place beside stream 1's.
    now += fragment;
    mix.push(2, constant(4 * 2048, 1, 0.25f), now);
    mix.push(1, constant(2048, 1, 0.5f), now);
    const auto together = mix.mix(now);
    out.insert(out.end(), together.begin(), together.end());

    ASSERT_EQ(out.size(), 4u * 2048);
    EXPECT_DOUBLE_EQ(sum(std::span(out).first(3 * 2048)), 0.5 * 3 * 2048);
    EXPECT_DOUBLE_EQ(sum(std::span(out).last(2048)), 0.75 * 2048);
}

TEST(PlaybackMix, aStallOfTheOnlyStreamIsSilenceInRealTimeAndItsLateBurstIsNotDoubled)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1);
    std::size_t total = 0;
    double now = 0;
    for (int i = 0; i < 10; ++i) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        total += mix.mix(now).size();
    }
    // Half a second without a sample: the clock goes on with silence.
    const double stalledAt = now;
    double silence = 0;
    while (now < stalledAt + 0.5) {
        now += 0.01;
        const auto out = mix.mix(now);
        silence += sum(out);
        total += out.size();
    }
    EXPECT_EQ(silence, 0.0);
    EXPECT_NEAR(double(total), now * rate, 2 * 2048);

    // The server catches up at once; what stands where silence went is
    // dropped, so the track keeps to the clock.
    const auto stalledFrames = std::size_t((now - stalledAt) * rate);
    mix.push(1, constant(stalledFrames + 2048, 1, 0.5f), now);
    const auto out = mix.mix(now);
    total += out.size();
    EXPECT_NEAR(double(total), now * rate, 2 * 2048);
    EXPECT_GT(out.size(), 0u);
    EXPECT_FLOAT_EQ(out.back(), 0.5f);

    // And from then on it is in time again.
    for (int i = 0; i < 10; ++i) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        EXPECT_EQ(mix.mix(now).size(), 2048u);
    }
}

TEST(PlaybackMix, oneStreamEndingLeavesTheOthersUncut)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1);
    mix.add(2, 1);
    std::vector<float> out;
    double now = 0;
    for (int i = 0; i < 20; ++i) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        if (i < 10)
            mix.push(2, constant(2048, 1, 0.25f), now);
        if (i == 9)
            mix.end(2);
        const auto mixed = mix.mix(now);
        out.insert(out.end(), mixed.begin(), mixed.end());
    }
    // Stream 1 is there in every sample; stream 2's last fragment is still
    // in its place.
    ASSERT_EQ(out.size(), 20u * 2048);
    EXPECT_TRUE(std::ranges::all_of(out, [](float sample) { return sample >= 0.5f; }));
    EXPECT_DOUBLE_EQ(sum(out), 0.5 * 20 * 2048 + 0.25 * 10 * 2048);
    EXPECT_EQ(mix.streams(), 1u);
}

TEST(PlaybackMix, withNothingPlayingSilenceKeepsThePaceOfTheClock)
{
    PlaybackMix mix(rate, 10.0, fragment);
    std::size_t total = 0;
    for (int i = 1; i <= 100; ++i) {
        const auto out = mix.mix(10.0 + i * 0.01);
        EXPECT_EQ(sum(out), 0.0);
        total += out.size();
    }
    EXPECT_NEAR(double(total), 1.0 * rate, 2);
}

TEST(PlaybackMix, anEndedStreamIsMixedToItsLastSampleAndThenLeaves)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 1);
    mix.push(1, constant(1000, 1, 0.5f), 0.01);
    mix.end(1);
    const auto out = mix.mix(0.01);
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_DOUBLE_EQ(sum(out), 500.0);
    EXPECT_EQ(mix.streams(), 0u);
}

TEST(PlaybackMix, aStreamThatRejoinsAfterAMoveKeepsWhatItHad)
{
    PlaybackMix mix(rate, 0, fragment);
    mix.add(1, 2);
    mix.push(1, constant(100, 2, 0.5f), 0.01);
    mix.end(1);
    mix.add(1, 1);
    mix.push(1, constant(100, 1, 0.25f), 0.02);
    const auto out = mix.mix(0.02);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_FLOAT_EQ(out[99], 0.5f);
    EXPECT_FLOAT_EQ(out[100], 0.25f);
}
