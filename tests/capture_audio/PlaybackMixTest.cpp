#include "capture/PlaybackMix.h"

#include <gtest/gtest.h>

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
    PlaybackMix mix(rate, 0);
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

TEST(PlaybackMix, aStalledStreamNoLongerHoldsTheOthersBack)
{
    PlaybackMix mix(rate, 0);
    mix.add(1, 1);
    mix.add(2, 1);
    mix.push(1, constant(2048, 1, 0.5f), fragment);
    mix.push(2, constant(2048, 1, 0.25f), fragment);
    EXPECT_EQ(mix.mix(fragment).size(), 2048u);

    // Stream 2 goes quiet; stream 1 waits for it no longer than the stall
    // time, and then what it delivered meanwhile is mixed whole.
    double now = fragment;
    std::size_t held = 0;
    while (now < fragment + PlaybackMix::stallSeconds + 3 * fragment) {
        now += fragment;
        mix.push(1, constant(2048, 1, 0.5f), now);
        held += 2048;
        const auto out = mix.mix(now);
        held -= out.size();
        if (!out.empty()) {
            EXPECT_GT(now - fragment, PlaybackMix::stallSeconds);
            EXPECT_FLOAT_EQ(out.back(), 0.5f);
        }
    }
    EXPECT_EQ(held, 0u);
}

TEST(PlaybackMix, withNothingPlayingSilenceKeepsThePaceOfTheClock)
{
    PlaybackMix mix(rate, 10.0);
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
    PlaybackMix mix(rate, 0);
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
    PlaybackMix mix(rate, 0);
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
