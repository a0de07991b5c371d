#include "AppAnswerStream.h"

#include "DesktopProcess.h"
#include "support/EventLoopWait.h"
#include "support/ProcessCpu.h"
#include "support/SignedInApp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Seconds between two deltas: a brisk model's pace, and a calm one.
constexpr double briskGap = 0.02;
constexpr double calmGap = 0.05;
// A short answer whose words come this far apart: the app waits with its
// activity bar running.
constexpr double waitingGap = 4;
const QString waitingAnswer = QStringLiteral("Thinking it over.");

// The CPU time of a process's main thread so far, in milliseconds: the
// scheduler's own count, finer than the ticks of /proc/<pid>/stat.
double mainThreadCpuMs(qint64 process)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toDouble() / 1e6;
}

// The main thread's CPU over the next `seconds`, in milliseconds a second.
double cpuPerSecond(qint64 process, double seconds)
{
    const double from = mainThreadCpuMs(process);
    QElapsedTimer window;
    window.start();
    waitFor(seconds);
    return (mainThreadCpuMs(process) - from) * 1000 / double(window.elapsed());
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Stops a program this benchmark started when it goes out of scope.
class Started {
public:
    explicit Started(QProcess &process) : m_process(process) { }
    ~Started() { stop(m_process); }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;

private:
    QProcess &m_process;
};

struct Reading {
    qint64 chunks;
    double cpuMs;
};

// What a delta cost near the start of the answer, near its end and over
// all of it, from readings taken as the stream went.
DeltaCost deltaCost(const std::vector<Reading> &readings, qint64 total);

// The CPU a delta cost between the readings where the stream had written
// `from` and `to` chunks.
double perDelta(const std::vector<Reading> &readings, qint64 from, qint64 to)
{
    const auto at = [&](qint64 chunks) {
        for (const Reading &reading : readings)
            if (reading.chunks >= chunks)
                return reading;
        return readings.back();
    };
    const Reading first = at(from);
    const Reading last = at(to);
    return last.chunks > first.chunks
        ? (last.cpuMs - first.cpuMs) / double(last.chunks - first.chunks)
        : 0;
}

DeltaCost deltaCost(const std::vector<Reading> &readings, qint64 total)
{
    DeltaCost cost;
    cost.startMs = perDelta(readings, startFrom, startFrom + stretch);
    cost.endMs = perDelta(readings, total - endBefore - stretch, total - endBefore);
    cost.allMs = perDelta(readings, 1, total);
    cost.startMeanMs = cost.startMs;
    cost.endMeanMs = cost.endMs;
    return cost;
}

// The main thread's cost and the whole process's.
struct StreamCost {
    DeltaCost mainThread;
    DeltaCost process;
};

class AppStream {
public:
    explicit AppStream(const QStringList &deltas) : m_deltas(deltas) { }

    std::optional<AppStreamCost> run(const QString &program);

private:
    qint64 asks() const { return m_app.backend().count("POST", QStringLiteral("/v1/assist")); }
    // Focuses the panel's composer with its shortcut, types the question
    // and sends it, until the backend is asked once more.
    bool ask();
    // Waits while the slow short answer streams; the CPU a second between
    // its deltas, then once it is done.
    std::optional<std::pair<double, double>> wait(qint64 process);
    std::optional<StreamCost> stream(qint64 process, double gap);

    QStringList m_deltas;
    SignedInApp m_app;
};

bool AppStream::ask()
{
    const qint64 before = asks();
    for (int attempt = 0; attempt < 5 && asks() == before; ++attempt) {
        ::run(QStringLiteral("xdotool"),
              { QStringLiteral("key"), QStringLiteral("ctrl+alt+space") });
        waitFor(1);
        ::run(QStringLiteral("xdotool"),
              { QStringLiteral("type"), QStringLiteral("Tell me about a hard deadline.") });
        ::run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") });
        waitFor(5, [&] { return asks() > before; });
    }
    return asks() > before;
}

std::optional<std::pair<double, double>> AppStream::wait(qint64 process)
{
    m_app.backend().setAnswerText(waitingAnswer);
    m_app.backend().setStreamGap(waitingGap);
    const qint64 chunksBefore = m_app.backend().writtenChunks();
    if (!ask())
        return std::nullopt;
    // Its words and the end of the stream, each after a gap.
    const qint64 chunks = waitingAnswer.split(QLatin1Char(' ')).size() + 1;
    double waitingMs = 0;
    double waitingSeconds = 0;
    for (qint64 seen = 1; seen < chunks; ++seen) {
        waitFor(waitingGap + 1,
                [&] { return m_app.backend().writtenChunks() - chunksBefore >= seen; });
        // The delta's own paint done, the window ends before the next.
        waitFor(0.5);
        const qint64 written = m_app.backend().writtenChunks();
        const double from = mainThreadCpuMs(process);
        QElapsedTimer window;
        window.start();
        waitFor(waitingGap - 1.5);
        if (m_app.backend().writtenChunks() != written)
            continue;
        waitingMs += mainThreadCpuMs(process) - from;
        waitingSeconds += double(window.elapsed()) / 1000;
    }
    waitFor(waitingGap + 1,
            [&] { return m_app.backend().writtenChunks() - chunksBefore >= chunks; });
    // The stream ends a gap after its last event, and the answer with it.
    waitFor(waitingGap + 1);
    if (waitingSeconds <= 0)
        return std::nullopt;
    return std::pair { waitingMs / waitingSeconds, cpuPerSecond(process, 3) };
}

std::optional<StreamCost> AppStream::stream(qint64 process, double gap)
{
    m_app.backend().setAnswerText(m_deltas.join(QString()));
    m_app.backend().setStreamGap(gap);
    const qint64 chunksBefore = m_app.backend().writtenChunks();
    if (!ask())
        return std::nullopt;
    // One reading a chunk or so: the stream's own pace sets how often.
    std::vector<Reading> readings;
    std::vector<Reading> processReadings;
    const auto total = static_cast<qint64>(m_deltas.size());
    QElapsedTimer elapsed;
    elapsed.start();
    const double limit = double(total) * gap * 4 + 20;
    while (elapsed.elapsed() < limit * 1000) {
        const qint64 chunks = m_app.backend().writtenChunks() - chunksBefore;
        readings.push_back({ chunks, mainThreadCpuMs(process) });
        processReadings.push_back({ chunks, cpuOf(process) * 1000 });
        if (chunks >= total)
            break;
        waitFor(gap / 2);
    }
    if (readings.empty() || readings.back().chunks < total)
        return std::nullopt;
    const StreamCost cost { deltaCost(readings, total), deltaCost(processReadings, total) };
    // The end of the stream, so the next answer starts afresh.
    waitFor(2);
    return cost;
}

std::optional<AppStreamCost> AppStream::run(const QString &program)
{
    if (!m_app.prepare())
        return std::nullopt;
    QProcess windowManager;
    if (const auto started = startTestWindowManager(windowManager); !started) {
        std::printf("no window manager: %s\n", qPrintable(started.error()));
        return std::nullopt;
    }
    const Started managerStarted(windowManager);
    QProcess app;
    app.setProcessEnvironment(m_app.environment());
    app.start(program, {});
    endWithTest(app);
    const Started appStarted(app);
    if (!m_app.findItem())
        return std::nullopt;
    if (!m_app.click(QStringLiteral("Show Assistant")))
        return std::nullopt;
    waitFor(3);
    AppStreamCost cost;
    cost.beforeMsPerSecond = cpuPerSecond(app.processId(), 3);
    const auto waiting = wait(app.processId());
    if (!waiting)
        return std::nullopt;
    std::tie(cost.waitingMsPerSecond, cost.doneMsPerSecond) = *waiting;
    const auto brisk = stream(app.processId(), briskGap);
    const auto calm = brisk ? stream(app.processId(), calmGap) : std::nullopt;
    if (!calm)
        return std::nullopt;
    cost.brisk = brisk->mainThread;
    cost.calm = calm->mainThread;
    cost.briskProcess = brisk->process;
    cost.calmProcess = calm->process;
    return cost;
}

} // namespace

std::optional<AppStreamCost> streamIntoApp(const QString &program, const QStringList &deltas)
{
    return AppStream(deltas).run(program);
}
