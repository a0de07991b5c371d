// The live transcript band's update for one merged segment, with 100 and with
// 10,000 segments in the transcript: the band touches only its last rows, so
// the cost must not grow with the interview (goal: ratio <= 2).

#include "overlay/transcript/LiveTranscriptBand.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <map>
#include <string>

namespace {

const Translate english = [](const QString &text, const QString &) { return text; };

TranscriptSegment segment(qint64 number, bool final)
{
    TranscriptSegment s;
    s.id = QUuid::createUuid();
    s.track = number % 2 == 0 ? Track::microphone : Track::system;
    s.startMS = number * 1000;
    s.endMS = s.startMS + 900;
    s.text = QStringLiteral("a sentence of the interview, number %1, as it was heard").arg(number);
    s.final = final;
    return s;
}

// Each iteration: a partial segment arrives, then the same segment final,
// as the live connection delivers them; the band syncs after each merge.
void updatePerMergedSegment(benchmark::State &state)
{
    const qint64 count = state.range(0);
    Transcript transcript;
    for (qint64 i = 0; i < count; ++i)
        (void)transcript.merge(segment(i, true));
    LiveTranscriptBand band;
    band.resize(420, LiveTranscriptBand::height);
    LiveTranscriptInput input;
    input.transcript = &transcript;
    input.phase = SessionPhase::listening;
    band.sync(liveTranscriptState(input, english));
    qint64 next = count;
    for (auto _ : state) {
        TranscriptSegment incoming = segment(next++, false);
        (void)transcript.merge(incoming);
        band.sync(liveTranscriptState(input, english));
        incoming.final = true;
        incoming.revision = 2;
        (void)transcript.merge(incoming);
        band.sync(liveTranscriptState(input, english));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(updatePerMergedSegment)->Arg(100)->Arg(10000)->Iterations(2000)->Repetitions(3);

int printRatio(const MedianReporter &reporter)
{
    const auto *small = reporter.median("updatePerMergedSegment", "100");
    const auto *large = reporter.median("updatePerMergedSegment", "10000");
    if (!small || !large)
        return 0;
    const double ratio = large->GetAdjustedRealTime() / small->GetAdjustedRealTime();
    std::printf("\nband update per merged segment: %.1f us at 100 segments, %.1f us at 10000 "
                "segments; ratio %.2f (goal <= 2)\n",
                small->GetAdjustedRealTime() / 1000, large->GetAdjustedRealTime() / 1000, ratio);
    return ratio <= 2.0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MedianReporter reporter;
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    return printRatio(reporter);
}
