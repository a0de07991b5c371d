// Cost of merging live transcript updates into transcripts of 100 and of
// 10,000 segments. The stream is what a live interview sends: segments in
// time order on two tracks, the other side's sometimes starting a little
// before the user's latest one, each sent three times while it is spoken and
// then once more as final. A merge must not get slower as the transcript
// grows; the program prints both costs and their ratio (goal: at most 2).

#include "Transcript.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int revisionsPerSegment = 4;
constexpr int measuredSegments = 40;
// The first two merges add the first two new segments.
constexpr std::size_t warmUp = 2;

// The merges that carry `count` segments, from segment `first` on.
std::vector<TranscriptSegment> stream(int first, int count)
{
    std::vector<TranscriptSegment> events;
    events.reserve(std::size_t(count) * revisionsPerSegment);
    for (int pair = first / 2; pair * 2 < first + count; ++pair) {
        TranscriptSegment user;
        user.track = Track::microphone;
        user.startMS = qint64(pair) * 3000 + 800;
        TranscriptSegment other;
        other.track = Track::system;
        other.startMS = qint64(pair) * 3000 + 300;
        for (int revision = 1; revision <= revisionsPerSegment; ++revision) {
            for (TranscriptSegment *segment : { &user, &other }) {
                segment->revision = revision;
                segment->final = revision == revisionsPerSegment;
                segment->endMS = segment->startMS + 600 * revision;
                segment->text += QStringLiteral("and then some more words ");
                segment->sequenceEnd = quint64(segment->endMS / 100);
                segment->sequenceStart = quint64(segment->startMS / 100);
                // The recogniser now and then moves the start of a piece.
                if (revision == 2 && segment == &other)
                    segment->startMS += 40;
                events.push_back(*segment);
            }
        }
    }
    return events;
}

void mergePerSize(benchmark::State &state)
{
    const int size = int(state.range(0));
    Transcript prefilled;
    for (const TranscriptSegment &event : stream(0, size)) {
        if (!prefilled.merge(event)) {
            state.SkipWithError("the prefilled stream was refused");
            return;
        }
    }
    const std::vector<TranscriptSegment> measured = stream(size, measuredSegments);

    double seconds = 0;
    std::int64_t merges = 0;
    for (auto _ : state) {
        // The copy shares storage until its first change, which copies the
        // list at its exact size, and the next added segment grows it. Both
        // are costs of copying, not of merging: take them here, unmeasured.
        Transcript transcript = prefilled;
        const bool warmedUp
            = std::all_of(measured.begin(), measured.begin() + warmUp,
                          [&](const auto &event) { return transcript.merge(event).has_value(); });
        if (!warmedUp) {
            state.SkipWithError("the warm-up stream was refused");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = warmUp; i < measured.size(); ++i)
            benchmark::DoNotOptimize(transcript.merge(measured[i]));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        seconds += elapsed.count();
        merges += std::int64_t(measured.size() - warmUp);
        if (transcript.segments().size() != size + measuredSegments)
            state.SkipWithError("the stream did not merge as expected");
    }
    state.counters["ns_per_merge"] = seconds * 1e9 / double(merges);
}

BENCHMARK(mergePerSize)
    ->Arg(100)
    ->Arg(10000)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps the median cost per merge of each size for the ratio.
int printRatio(const MedianReporter &reporter)
{
    const auto *small = reporter.median("mergePerSize", "100");
    const auto *large = reporter.median("mergePerSize", "10000");
    if (!small || !large)
        return 0;
    const double perMergeSmall = small->counters.at("ns_per_merge").value;
    const double perMergeLarge = large->counters.at("ns_per_merge").value;
    const double ratio = perMergeLarge / perMergeSmall;
    std::printf("\ncost per merge: %.1f ns at 100 segments, %.1f ns at 10000 segments; ratio "
                "%.2f (goal <= 2)\n",
                perMergeSmall, perMergeLarge, ratio);
    return ratio <= 2.0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    MedianReporter reporter;
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    return printRatio(reporter);
}
