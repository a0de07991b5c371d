#pragma once

#include <cstddef>

// Averages the channels of each frame of interleaved 32-bit float samples
// into one sample. The system track's mix and the converter both run it on
// every captured sample, so one and two channels, nearly every device, take
// four frames at a time. `input` need not be aligned, and with no frames
// neither pointer is read.
void averageChannels(const std::byte *input, std::size_t frames, int channels, float *output);
