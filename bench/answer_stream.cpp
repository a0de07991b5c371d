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
//   - the app: the real `tesrano` under Openbox, signed in against a local
//     stand-in backend that streams the same answer to a question typed into
//     the panel; the main thread's CPU (from /proc, in nanoseconds) over the
//     first and the last deltas, divided by their count. This is the whole
//     path the app runs: the reply's bytes, the events, the model and the
//     panel.
// Goals: at most 0.5 ms a delta near the end, and the end at most 3 times
// the start.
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

    bool appMet = true;
    const QString app
        = qEnvironmentVariable("TESRANO_ANSWER_STREAM_APP", QStringLiteral(TESRANO_APP));
    if (app != QStringLiteral("none")) {
        const std::optional<DeltaCost> real = streamIntoApp(app, deltas);
        if (!real) {
            std::printf("the app did not stream the answer\n");
            return 1;
        }
        std::printf("app (main thread CPU during the stream, over its deltas): %.3f ms a delta "
                    "near the start, %.3f ms near the end; end/start %.2f; %.3f ms a delta over "
                    "the whole answer\n",
                    real->startMs, real->endMs, real->endMs / real->startMs, real->allMs);
        appMet = met(*real);
    }
    std::printf("load average after: %s (goals: <= 0.5 ms a delta near the end, end <= 3 x "
                "start)\n",
                qPrintable(loadAverage()));
    return met(panel) && appMet ? 0 : 1;
}
