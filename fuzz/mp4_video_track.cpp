// The guide's video as the MP4 reader sees it: any bytes read as no track or
// as one whose samples all lie within the file, no more of them than the
// file has bytes, with a picture size, a configuration and a frame rate.

#include "FuzzInput.h"

#include "guide/call/Mp4VideoTrack.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file = fuzzBytes(data, size);
    const auto track = Mp4VideoTrack::read(file);
    if (!track)
        return 0;
    if (track->samples.empty() || track->samples.size() > std::size_t(file.size()))
        fuzzFinding("more samples than the file has bytes");
    for (const Mp4VideoTrack::Sample &sample : track->samples) {
        if (sample.offset < 0 || sample.size < 0 || sample.offset > file.size()
            || sample.size > file.size() - sample.offset)
            fuzzFinding("a sample lies outside the file");
    }
    if (track->frameSize.isEmpty() || track->configuration.isEmpty())
        fuzzFinding("a track without a picture size or configuration");
    if (!std::isfinite(track->frameInterval) || track->frameInterval <= 0)
        fuzzFinding("a track without a frame rate");
    return 0;
}
