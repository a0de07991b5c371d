// What keeping a long session saved costs the store: a simulated two-hour
// session (7,200 final segments at one a second, a full save every ten
// seconds, a few answer requests, the stop) through the store the app opens
// (ProductionServices::openStore, with the keyring of the session) in a
// temporary data folder, against the same session saved only at the
// autosaves and the stop.
// Goals: bytes written and store CPU for the whole session at most 1.5 times
// those of the autosave-only session; one final's persistence at the end of
// the session at most twice its cost at the start.
//
// Each call is awaited before the next, as the app's serialised store runs
// them, and timed with the process's CPU clock and write counter: the store's
// worker thread does the file work, the main thread hands it over and takes
// the result back, and both are the store's cost. The keyring is only read
// when the store is opened. Run it under scripts/with-services.

#include "shell/ProductionServices.h"

#include "async/SystemClock.h"
#include "store/Keychain.h"

#include "SessionRecord.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString owner = QStringLiteral("https://api.tesrano.com:bench-user");
// A keyring service of the benchmark's own, so no item of the app is touched.
const QString keyringService = QStringLiteral("com.tesrano.bench.session-persistence");
constexpr int sessionSeconds = 2 * 60 * 60;
constexpr int autosaveSeconds = 10;
// An answer request every twenty minutes, away from the autosaves.
constexpr int answerRequestSeconds = 20 * 60;
constexpr int answerRequestOffset = 5 * 60 + 5;
// Finals compared at the start and at the end of the session.
constexpr int sampledFinals = 300;

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Bytes the process has handed to write calls so far.
qint64 processBytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // A proc file has no size, so it is read whole rather than to its end.
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

TranscriptSegment finalAt(int second)
{
    TranscriptSegment segment;
    segment.track = second % 2 == 0 ? Track::microphone : Track::system;
    segment.startMS = qint64(second) * 1000;
    segment.endMS = segment.startMS + 950;
    segment.revision = 3;
    segment.text = QStringLiteral("So in my last role I led the migration of our billing "
                                  "service, segment %1.")
                       .arg(second);
    segment.sequenceStart = quint64(second) * 10;
    segment.sequenceEnd = segment.sequenceStart + 9;
    return segment;
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

struct SessionCost {
    qint64 bytes = 0;
    double cpuSeconds = 0;
    std::vector<double> finalCpuSeconds;
};

// The store as the app opens it, in a data folder of its own.
std::unique_ptr<SessionStorePort> openStore(ProductionServices &services)
{
    const auto opening
        = [](ProductionServices *services) -> QCoro::Task<std::optional<OpenedStore>> {
        auto task = services->openStore(owner);
        auto opened = co_await std::move(task);
        if (!opened) {
            std::fprintf(stderr, "the store did not open: %s\n", qPrintable(opened.error()));
            co_return std::nullopt;
        }
        co_return std::move(*opened);
    };
    auto opened = QCoro::waitFor(opening(&services));
    return opened ? std::move(opened->store) : nullptr;
}

// One session, the store's CPU counted call by call. The session's own work
// (merging each segment into its record) is not the store's and is left out.
SessionCost runSession(bool journaled)
{
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
    SystemClock clock;
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ProductionServices services(clock, Keychain(keyringService), settings);
    const std::unique_ptr<SessionStorePort> store = openStore(services);
    SessionCost cost;
    if (!store) {
        cost.bytes = -1;
        return cost;
    }
    SessionRecord record(QStringLiteral("Two-hour interview"), QStringLiteral("live"),
                         QDateTime::currentDateTimeUtc());
    record.interrupted = true;
    bool failed = false;
    const auto timed = [&](auto &&work) {
        const double before = processCpuSeconds();
        failed = !work() || failed;
        const double spent = processCpuSeconds() - before;
        cost.cpuSeconds += spent;
        return spent;
    };
    const auto save
        = [&] { return timed([&] { return QCoro::waitFor(store->save(record)).has_value(); }); };

    const qint64 bytesBefore = processBytesWritten();
    if (journaled)
        save();
    for (int second = 1; second <= sessionSeconds; ++second) {
        const TranscriptSegment segment = finalAt(second);
        (void)record.transcript.merge(segment);
        record.duration = second;
        if (journaled) {
            cost.finalCpuSeconds.push_back(timed(
                [&] { return QCoro::waitFor(store->appendSegment(record, segment)).has_value(); }));
        }
        if (second % autosaveSeconds == 0)
            save();
        if (journaled && second % answerRequestSeconds == answerRequestOffset)
            save();
    }
    record.interrupted = false;
    save();
    cost.bytes = processBytesWritten() - bytesBefore;
    if (!QCoro::waitFor(store->deleteAll()).has_value())
        failed = true;
    if (failed)
        cost.bytes = -1;
    return cost;
}

// The two sessions take turns, so that whatever else the machine is doing
// weighs on both alike; each figure is the median over the rounds.
constexpr int rounds = 3;
std::vector<SessionCost> journaledRuns;
std::vector<SessionCost> autosaveOnlyRuns;

void interleavedSessions(benchmark::State &state)
{
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            journaledRuns.push_back(runSession(true));
            autosaveOnlyRuns.push_back(runSession(false));
        }
    }
    const auto failed = [](const SessionCost &cost) { return cost.bytes < 0; };
    if (std::ranges::any_of(journaledRuns, failed) || std::ranges::any_of(autosaveOnlyRuns, failed))
        state.SkipWithError("a store call failed");
}

// One run of the rounds: a session takes tens of seconds, and its figures are
// sums over thousands of calls.
BENCHMARK(interleavedSessions)->Iterations(1)->Unit(benchmark::kSecond);

template<typename Measure> double medianOf(const std::vector<SessionCost> &runs, Measure measure)
{
    std::vector<double> values;
    for (const SessionCost &run : runs)
        values.push_back(measure(run));
    return median(values);
}

void printFigures()
{
    if (journaledRuns.size() != autosaveOnlyRuns.size() || journaledRuns.empty())
        return;
    for (const SessionCost &run : journaledRuns) {
        if (run.bytes <= 0 || run.finalCpuSeconds.size() < 2 * sampledFinals)
            return;
    }
    std::vector<double> bytesRatios;
    std::vector<double> cpuRatios;
    for (std::size_t round = 0; round < journaledRuns.size(); ++round) {
        const SessionCost &j = journaledRuns[round];
        const SessionCost &b = autosaveOnlyRuns[round];
        bytesRatios.push_back(double(j.bytes) / double(b.bytes));
        cpuRatios.push_back(j.cpuSeconds / b.cpuSeconds);
    }
    std::printf("two-hour session, %d finals, median of %zu interleaved rounds:\n", sessionSeconds,
                journaledRuns.size());
    std::printf("  journaled:     %8.1f MB written, %7.2f s store CPU\n",
                medianOf(journaledRuns, [](const SessionCost &c) { return double(c.bytes); }) / 1e6,
                medianOf(journaledRuns, [](const SessionCost &c) { return c.cpuSeconds; }));
    std::printf("  autosave only: %8.1f MB written, %7.2f s store CPU\n",
                medianOf(autosaveOnlyRuns, [](const SessionCost &c) { return double(c.bytes); })
                    / 1e6,
                medianOf(autosaveOnlyRuns, [](const SessionCost &c) { return c.cpuSeconds; }));
    std::printf("bytes written, journaled / autosave only = %.3f (goal at most 1.5)\n",
                median(bytesRatios));
    std::printf("store CPU, journaled / autosave only = %.3f (goal at most 1.5)\n",
                median(cpuRatios));
    std::vector<double> firsts;
    std::vector<double> lasts;
    for (const SessionCost &run : journaledRuns) {
        const std::vector<double> &finals = run.finalCpuSeconds;
        firsts.push_back(
            median(std::vector<double>(finals.begin(), finals.begin() + sampledFinals)));
        lasts.push_back(median(std::vector<double>(finals.end() - sampledFinals, finals.end())));
    }
    const double first = median(firsts);
    const double last = median(lasts);
    std::printf("one final's store CPU (median of %d): first %.1f us, last %.1f us\n",
                sampledFinals, first * 1e6, last * 1e6);
    std::printf("one final, end / start = %.3f (goal at most 2)\n", last / first);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printFigures();
    benchmark::Shutdown();
    return 0;
}
