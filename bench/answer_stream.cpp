// An answer of 6,000 characters arriving as 1,200 deltas into the assistant
// panel as the app shows it: the real model notifies, the panel's view syncs,
// lays out and paints, on the X server of scripts/with-services (offscreen
// without one). The two places in the answer run interleaved, repetition by
// repetition, so that both meet the same load. Goals: at most 0.5 ms of the
// app's time a delta, and a delta near the end no dearer than one near the
// start (ratio <= 1.2): a delta lays out only the growing last block.
//
// Run: scripts/with-services build/bench/answer_stream

#include "ModelFixture.h"

#include "model/AppModel.h"
#include "overlay/AssistantOverlay.h"
#include "overlay/AssistantPanel.h"
#include "overlay/OverlayController.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int deltaCount = 1200;
constexpr qsizetype deltaSize = 5;
// The deltas measured: the 41st and the 1,191st.
constexpr int nearStart = 40;
constexpr int nearEnd = 1190;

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

// The panel of a model in preview mode, shown as the controller shows it,
// with a question asked and its answer streaming.
struct Panel {
    Panel()
    {
        model->setTutorialVisible(false);
        overlay.emplace(installAssistantOverlay(*model, *fixture.settings, true));
        model->setAnswerQuestion(QStringLiteral("Tell me about a hard deadline."));
        model->setAnswerTurnID(QUuid(QStringLiteral("{6a0d2a4e-5d0b-4c57-9a8c-0d2f3e4b5a69}")));
        model->setBusy(true);
        overlay->controller.show(false);
        settle();
    }
    ~Panel()
    {
        overlay.reset();
        model.reset();
        fixture.clock.advance(3600);
        settle();
    }
    // Lets layouts and paints that posted events of their own run.
    static void settle()
    {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
    }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    std::optional<AssistantOverlay> overlay;
};

// Each iteration appends delta `n + 1` to the first `n` deltas, as the
// stream does, and lets the panel lay out and paint; then, untimed, takes the
// delta back.
void applyDelta(benchmark::State &state)
{
    const int applied = static_cast<int>(state.range(0));
    const QString text = answerText();
    const QString before = text.left(applied * deltaSize);
    const QString delta = text.mid(applied * deltaSize, deltaSize);
    Panel panel;
    panel.model->setAnswer(before);
    Panel::settle();
    for (auto _ : state) {
        panel.model->appendAnswer(delta);
        QCoreApplication::processEvents();
        state.PauseTiming();
        panel.model->setAnswer(before);
        Panel::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(applyDelta)->Arg(nearStart)->Arg(nearEnd)->Iterations(300)->Repetitions(6);

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The app's own time, which other work on the machine does not stretch as
// it does the wall clock's.
int printRatio(const MedianReporter &reporter)
{
    const auto *start = reporter.median("applyDelta", std::to_string(nearStart));
    const auto *end = reporter.median("applyDelta", std::to_string(nearEnd));
    if (!start || !end)
        return 0;
    const double startUs = start->GetAdjustedCPUTime() / 1000;
    const double endUs = end->GetAdjustedCPUTime() / 1000;
    const double ratio = endUs / startUs;
    std::printf("\ndelta into the panel (%s, load average %s): %.1f us near the start, %.1f us "
                "near the end (wall %.1f us and %.1f us); ratio %.2f (goals: <= 500 us a delta, "
                "ratio <= 1.2)\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(loadAverage()), startUs,
                endUs, start->GetAdjustedRealTime() / 1000, end->GetAdjustedRealTime() / 1000,
                ratio);
    return ratio <= 1.2 && endUs <= 500 && startUs <= 500 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char *> arguments(argv, argv + argc);
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaved.data());
    int count = static_cast<int>(arguments.size());
    MedianReporter reporter;
    if (!runBenchmarks(count, arguments.data(), reporter))
        return 1;
    return printRatio(reporter);
}
