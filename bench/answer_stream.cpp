// An answer of 6,000 characters arriving as 1,200 deltas into the panel's
// real answer area: a delta near the end must cost at most 3 times one near
// the start, since only the last block is drawn again.

#include "overlay/AnswerArea.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int deltaCount = 1200;
constexpr qsizetype deltaSize = 5;
// The deltas measured: the 41st and the 1,191st.
constexpr int nearStart = 40;
constexpr int nearEnd = 1190;

const Translate english = [](const QString &text, const QString &) { return text; };

// A suggested answer as the backend writes one: headings, bullets, numbered
// steps, paragraphs with inline markup and a code block, 6,000 characters.
QString answerText()
{
    const QString section
        = QStringLiteral("## Situation %1\n"
                         "The **team** had two weeks to ship the *release*.\n"
                         "- I split the work into `small` pieces\n"
                         "1. Measure first\n"
                         "2. Then fix what matters\n"
                         "```\nrun --all\n```\n"
                         "In the end we shipped on time and the on-call load fell by half, which "
                         "mattered most.\n\n");
    QString text;
    for (int i = 0; text.size() < deltaCount * deltaSize; ++i)
        text += section.arg(i, 2, 10, QLatin1Char('0'));
    return text.left(deltaCount * deltaSize);
}

AnswerAreaState stateFor(const QString &answer)
{
    AnswerAreaInputs inputs;
    inputs.answerQuestion = QStringLiteral("Tell me about a hard deadline.");
    inputs.answerTurnID = QUuid(QStringLiteral("{6a0d2a4e-5d0b-4c57-9a8c-0d2f3e4b5a69}"));
    inputs.answer = answer;
    inputs.busy = true;
    return AnswerAreaState::from(inputs, english);
}

// Each iteration applies delta `n + 1` to the first `n` deltas, as the
// stream does, and lets the area lay out and paint; then, untimed, takes the
// delta back.
void applyDelta(benchmark::State &state)
{
    const int applied = static_cast<int>(state.range(0));
    const QString text = answerText();
    const QString before = text.left(applied * deltaSize);
    const QString after = text.left((applied + 1) * deltaSize);
    AnswerArea area;
    area.resize(600, 320);
    area.show();
    area.sync(stateFor(before));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        area.sync(stateFor(after));
        QCoreApplication::processEvents();
        state.PauseTiming();
        area.sync(stateFor(before));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(applyDelta)->Arg(nearStart)->Arg(nearEnd)->Iterations(300)->Repetitions(3);

int printRatio(const MedianReporter &reporter)
{
    const auto *start = reporter.median("applyDelta", std::to_string(nearStart));
    const auto *end = reporter.median("applyDelta", std::to_string(nearEnd));
    if (!start || !end)
        return 0;
    const double ratio = end->GetAdjustedRealTime() / start->GetAdjustedRealTime();
    std::printf("\ndelta into the answer area: %.1f us near the start, %.1f us near the end; "
                "ratio %.2f (goal <= 3)\n",
                start->GetAdjustedRealTime() / 1000, end->GetAdjustedRealTime() / 1000, ratio);
    return ratio <= 3.0 ? 0 : 1;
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
