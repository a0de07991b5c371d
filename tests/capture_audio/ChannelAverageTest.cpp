#include "capture/audio/ChannelAverage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The mean of each frame as the plain loop makes it.
std::vector<float> plainAverage(const std::vector<float> &interleaved, int channels)
{
    std::vector<float> mean(interleaved.size() / std::size_t(channels));
    for (std::size_t frame = 0; frame < mean.size(); ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += interleaved[frame * std::size_t(channels) + std::size_t(channel)];
        mean[frame] = sum / float(channels);
    }
    return mean;
}

} // namespace

// Buffers of every length around the four-frame step, starting on any byte,
// give the plain mean of each frame: the body four frames at a time, the
// tail one by one, nothing read or written beyond either buffer.
TEST(ChannelAverage, everyLengthAndStartGivesThePlainMeanOfEachFrame)
{
    for (const int channels : { 1, 2, 3, 6 }) {
        for (std::size_t frames = 0; frames <= 13; ++frames) {
            std::vector<float> interleaved(frames * std::size_t(channels));
            for (std::size_t i = 0; i < interleaved.size(); ++i)
                interleaved[i] = float(int(i * 37 % 101) - 50) / 64.0f;
            const std::vector<float> expected = plainAverage(interleaved, channels);
            for (const std::size_t offset : { 0, 1, 4 }) {
                std::vector<std::byte> bytes(offset + interleaved.size() * sizeof(float));
                if (!interleaved.empty())
                    std::memcpy(bytes.data() + offset, interleaved.data(),
                                interleaved.size() * sizeof(float));
                std::vector<float> output(frames + 1, 99.0f);
                averageChannels(bytes.data() + offset, frames, channels, output.data());
                for (std::size_t frame = 0; frame < frames; ++frame)
                    EXPECT_FLOAT_EQ(output[frame], expected[frame])
                        << channels << " channels, " << frames << " frames, offset " << offset
                        << ", frame " << frame;
                EXPECT_EQ(output[frames], 99.0f) << "written past the end";
            }
        }
    }
}
