#include "AnswerDocument.h"

#include <benchmark/benchmark.h>

namespace {

// A long streamed answer of every kind of block, parsed whole as on every
// redraw of the answer view.
QString answerText(int sections)
{
    QString text;
    for (int i = 1; i <= sections; ++i) {
        text += QStringLiteral("## Section %1\n\n").arg(i);
        text += QStringLiteral("I led the redesign of the onboarding flow and measured the "
                               "drop-off at every step.\nThe team agreed on three goals.\n\n");
        text += QStringLiteral("**Outcome**\n- Fewer steps\n- Clearer copy\n1. Test\n2. Ship\n");
        text += QStringLiteral("```python\nsteps = 3\n  print(steps)\n```\n\n");
    }
    return text;
}

void parseAnswer(benchmark::State &state)
{
    const QString text = answerText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerDocument::blocks(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}

} // namespace

BENCHMARK(parseAnswer)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
