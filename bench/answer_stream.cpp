// What a user waits for while an answer streams into the assistant panel:
// the main thread's CPU from a delta's arrival to the panel's repaint
// flushed to the X server, delta by delta, near the start of a long answer
// and near its end.
//   - the panel: the app's own composition (model, view, controller) shown
//     on the X server of scripts/with-services, fed a long answer (headings,
//     paragraphs, lists, a code block) one word at a time, as the backend
//     streams it. Each delta is timed on CLOCK_THREAD_CPUTIME_ID from the
//     model's append until the panel has laid out, painted and flushed, and
//     the X server has answered a round trip after it.
//     The same for an answer that is one long paragraph: the end of the
//     paragraph costs what its start does.
//   - the app: the real `tesrano` under Openbox, signed in against a local
//     stand-in backend. First the panel shown and nothing asked, then a
//     short answer whose words come seconds apart:
//     the main thread's CPU a second between them, while the panel's
//     activity bar runs, and once the answer is done. Then the same long
//     answer to a question typed into the panel, streamed twice, a delta
//     every 20 ms and every 50 ms: the main thread's CPU (from /proc, in
//     nanoseconds) over the first and the last deltas, divided by their
//     count, and the whole process's CPU over the same deltas (the network
//     thread that reads the reply included). This is the whole path the app
//     runs: the reply's bytes, the events, the model and the panel, with the
//     activity bar running.
// Goals: at most 0.5 ms a delta near the end at both paces, the end at most
// 3 times the start, and at most 5 ms a second while no delta arrives.
//
// TESRANO_ANSWER_STREAM_ROUNDS: answers streamed into the panel (4).
// TESRANO_ANSWER_STREAM_APP: another build of the app to measure; "none"
// leaves the app out.
//
// Run: scripts/with-services build/bench/answer_stream

#include "AnswerStreamText.h"
#include "AppAnswerStream.h"
#include "PanelAnswerStream.h"

#include "kit/InterfaceFonts.h"
#include "support/LoadAverage.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <tuple>

namespace {

bool met(const DeltaCost &cost)
{
    return cost.endMs <= 0.5 && cost.endMs <= 3 * cost.startMs;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("no X server: run under scripts/with-services\n");
        return 1;
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("TesranoBench"));
    QApplication::setApplicationName(QStringLiteral("AnswerStream"));
    // The app's own style and fonts: a line shaped from the app's list of
    // faces costs what it costs the app.
    QApplication::setStyle(QStringLiteral("Fusion"));
    useInterfaceFonts();
    const QStringList deltas = answerDeltas();
    std::printf("an answer of %lld characters in %lld deltas; load average %s\n",
                static_cast<long long>(deltas.join(QString()).size()),
                static_cast<long long>(deltas.size()), qPrintable(loadAverage()));

    const int rounds = std::max(1, qEnvironmentVariableIntValue("TESRANO_ANSWER_STREAM_ROUNDS"));
    const DeltaCost panel = streamIntoPanel(
        deltas, qEnvironmentVariableIsSet("TESRANO_ANSWER_STREAM_ROUNDS") ? rounds : 4);
    std::printf("\npanel (main thread CPU from delta to flushed paint, median): %.3f ms a delta "
                "near the start, %.3f ms near the end; end/start %.2f; means %.3f and %.3f ms, "
                "%.3f ms over the whole answer; %d of %d deltas repainted\n",
                panel.startMs, panel.endMs, panel.endMs / panel.startMs, panel.startMeanMs,
                panel.endMeanMs, panel.allMs, panel.repainted, panel.measured);

    const QStringList paragraph = deltasOf(paragraphText());
    const DeltaCost paragraphCost = streamIntoPanel(
        paragraph, qEnvironmentVariableIsSet("TESRANO_ANSWER_STREAM_ROUNDS") ? rounds : 4);
    std::printf("panel, one paragraph of %lld characters: %.3f ms a delta near its start, %.3f "
                "ms near its end; end/start %.2f\n",
                static_cast<long long>(paragraphText().size()), paragraphCost.startMs,
                paragraphCost.endMs, paragraphCost.endMs / paragraphCost.startMs);

    bool appMet = true;
    const QString app
        = qEnvironmentVariable("TESRANO_ANSWER_STREAM_APP", QStringLiteral(TESRANO_APP));
    if (app != QStringLiteral("none")) {
        const std::optional<AppStreamCost> real = streamIntoApp(app, deltas);
        if (!real) {
            std::printf("the app did not stream the answer\n");
            return 1;
        }
        std::printf("app, main thread CPU a second: %.2f ms with the panel shown before any "
                    "answer, %.2f ms while an answer streams and no delta arrives, %.2f ms once "
                    "the answer is done\n",
                    real->beforeMsPerSecond, real->waitingMsPerSecond, real->doneMsPerSecond);
        for (const auto &[pace, cost, process] :
             { std::tuple { 20, real->brisk, real->briskProcess },
               std::tuple { 50, real->calm, real->calmProcess } }) {
            std::printf("app, a delta every %d ms (main thread CPU during the stream, over its "
                        "deltas): %.3f ms a delta near the start, %.3f ms near the end; end/start "
                        "%.2f; %.3f ms a delta over the whole answer\n",
                        pace, cost.startMs, cost.endMs, cost.endMs / cost.startMs, cost.allMs);
            std::printf("app, a delta every %d ms (whole process CPU): %.3f ms a delta near the "
                        "start, %.3f ms near the end; %.3f ms a delta over the whole answer\n",
                        pace, process.startMs, process.endMs, process.allMs);
        }
        appMet = met(real->brisk) && met(real->calm) && real->waitingMsPerSecond <= 5;
    }
    std::printf("load average after: %s (goals: <= 0.5 ms a delta near the end, end <= 3 x "
                "start, <= 5 ms a second with no delta)\n",
                qPrintable(loadAverage()));
    return met(panel) && met(paragraphCost) && appMet ? 0 : 1;
}
