// What keeping a long session saved costs the store, as the app keeps it: the
// model's own live session runs on a virtual clock over the store the app
// opens (ProductionServices::openStore, with the keyring of the session) in a
// temporary data folder. Two hours of listening: a final transcript segment
// every second, the ticker's autosaves, an accepted answer every twenty
// minutes, and the stop.
// Goals: the store's bytes written and CPU in minute 60 at most 1.2 times
// those of minute 1; the bytes written for the whole session at most 10
// times the size of the record it leaves on disk.
//
// Bytes are the process's write counter; the store's CPU is the CPU of every
// thread but the main one (the store seals and writes on its worker thread;
// the main thread merges the transcript, which is the session's work, not
// the store's). After each second the bench waits for the store's queue to
// empty, so each minute is charged with its own work. Run it under
// scripts/with-services.

#include "FakeServices.h"
#include "support/EventLoopWait.h"

#include "async/SystemClock.h"
#include "async/VirtualClock.h"
#include "model/AppModel.h"
#include "shell/ProductionServices.h"
#include "store/Keychain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString keyringService = QStringLiteral("com.tesrano.bench.session-persistence");
constexpr int sessionMinutes = 120;
// An accepted answer every twenty minutes, away from the minutes compared.
constexpr int answerMinutes = 20;
constexpr int answerOffsetSeconds = 5 * 60 + 5;

double cpuClockSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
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

// The store's share of the process so far: bytes and the CPU of the threads
// other than the main one.
struct StoreCounters {
    qint64 bytes = 0;
    double cpuSeconds = 0;

    static StoreCounters now()
    {
        return { processBytesWritten(),
                 cpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID)
                     - cpuClockSeconds(CLOCK_THREAD_CPUTIME_ID) };
    }
    StoreCounters operator-(const StoreCounters &earlier) const
    {
        return { bytes - earlier.bytes, cpuSeconds - earlier.cpuSeconds };
    }
};

// The session with its automatic question check left out: it asks the
// backend, which is not the store's cost.
class BenchModel final : public AppModel {
public:
    using AppModel::AppModel;
    void checkAutomaticHelp(bool) override { }
};

SpeechEvent finalAt(int second)
{
    TranscriptSegment segment;
    segment.track = second % 2 == 0 ? Track::microphone : Track::system;
    segment.startMS = qint64(second) * 1000;
    segment.endMS = segment.startMS + 950;
    segment.revision = 1;
    segment.final = true;
    segment.text = QStringLiteral("So in my last role I led the migration of our billing "
                                  "service, segment %1.")
                       .arg(second);
    SpeechEvent event;
    event.type = QStringLiteral("transcript");
    event.segment = segment;
    return event;
}

QString answer(int number)
{
    QString text;
    for (int line = 0; line < 12; ++line)
        text += QStringLiteral("Point %1.%2: say what you changed, why, and what it saved. ")
                    .arg(number)
                    .arg(line);
    return text;
}

// True once `done` holds, within 20 s of the loop answering events.
bool settle(const std::function<bool()> &done)
{
    bool held = false;
    waitFor(20, [&] { return held = done(); });
    return held;
}

qint64 sealedRecordBytes(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator it(root, { QStringLiteral("*.session") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

struct SessionCost {
    std::vector<StoreCounters> minutes;
    qint64 totalBytes = 0;
    qint64 recordBytes = 0;
    std::optional<QString> failure;
};

SessionCost runSession()
{
    SessionCost cost;
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("audioSetup.v1.complete"), true);
    settings.setValue(QStringLiteral("quickListeningConsent.v1"), true);
    settings.setValue(QStringLiteral("onboarding.v2.complete"), true);

    SystemClock systemClock;
    ProductionServices production(systemClock, Keychain(keyringService), settings);
    VirtualClock clock;
    FakeServiceFactory services;
    services.microphoneAuthorized = true;
    services.captureAuthorized = true;
    services.liveClock = &clock;
    services.realStore = [&](QString owner) { return production.openStore(std::move(owner)); };
    FakeTaskbar taskbar;
    auto model
        = std::make_unique<BenchModel>(AppModelEnvironment { clock, settings, services, taskbar });
    services.auth->realAccount = true;
    model->setMode(QStringLiteral("live"));
    model->setAcknowledged(true);
    model->setMicrophone(true);
    model->setSystemAudio(true);
    if (!settle([&] { return model->account().store() != nullptr; })) {
        cost.failure = QStringLiteral("the store did not open");
        return cost;
    }
    const std::shared_ptr<SessionStorePort> store = model->account().store();
    // Every call before this one has had its answer once it returns: the
    // store runs its calls in order and answers in order.
    const auto drain = [&] { (void)QCoro::waitFor(store->loadProfile()); };

    const StoreCounters start = StoreCounters::now();
    model->start();
    if (model->phase() != SessionPhase::listening || services.lives.empty()) {
        cost.failure = QStringLiteral("the session did not start listening");
        return cost;
    }
    drain();
    StoreCounters minuteStart = StoreCounters::now();
    for (int second = 1; second <= sessionMinutes * 60; ++second) {
        services.lives.back()->event(finalAt(second));
        if (second % (answerMinutes * 60) == answerOffsetSeconds % (answerMinutes * 60)) {
            std::optional<SessionRecord> current = model->current();
            QStringList suggestions = current->savedSuggestions.value_or(QStringList());
            suggestions.append(answer(int(suggestions.size()) + 1));
            current->savedSuggestions = suggestions;
            model->setCurrent(std::move(current));
            model->persistCurrent();
        }
        clock.advance(1);
        drain();
        if (second % 60 == 0) {
            const StoreCounters now = StoreCounters::now();
            cost.minutes.push_back(now - minuteStart);
            minuteStart = now;
        }
    }
    model->stop();
    if (!settle([&] {
            clock.advance(0.05);
            return model->phase() == SessionPhase::completed;
        })) {
        cost.failure = QStringLiteral("the session did not stop");
        return cost;
    }
    drain();
    cost.totalBytes = (StoreCounters::now() - start).bytes;
    cost.recordBytes = sealedRecordBytes(folder.filePath(QStringLiteral("data")));
    if (model->error())
        cost.failure = *model->error();
    if (!model->unsavedRecords().isEmpty())
        cost.failure = QStringLiteral("the record was not saved");
    (void)QCoro::waitFor(store->deleteAll());
    return cost;
}

std::optional<SessionCost> measured;

void twoHourSession(benchmark::State &state)
{
    for (auto _ : state)
        measured = runSession();
    if (measured && measured->failure)
        state.SkipWithError(qPrintable(*measured->failure));
}

// One run: the session is two hours of virtual time, and its figures are
// sums over thousands of store calls.
BENCHMARK(twoHourSession)->Iterations(1)->Unit(benchmark::kSecond);

void printFigures()
{
    if (!measured || measured->failure || measured->minutes.size() < 60)
        return;
    const std::vector<StoreCounters> &minutes = measured->minutes;
    const StoreCounters &first = minutes.front();
    const StoreCounters &sixtieth = minutes[59];
    std::printf("two-hour session through the app's store, a final every second:\n");
    std::printf("  minute  1: %9.1f kB written, %7.1f ms store CPU\n", double(first.bytes) / 1e3,
                first.cpuSeconds * 1e3);
    std::printf("  minute 60: %9.1f kB written, %7.1f ms store CPU\n", double(sixtieth.bytes) / 1e3,
                sixtieth.cpuSeconds * 1e3);
    std::printf("  minute 120: %8.1f kB written, %7.1f ms store CPU\n",
                double(minutes.back().bytes) / 1e3, minutes.back().cpuSeconds * 1e3);
    std::printf("bytes per minute, minute 60 / minute 1 = %.3f (goal at most 1.2)\n",
                double(sixtieth.bytes) / double(first.bytes));
    std::printf("store CPU per minute, minute 60 / minute 1 = %.3f (goal at most 1.2)\n",
                sixtieth.cpuSeconds / first.cpuSeconds);
    std::printf("whole session: %.1f MB written, record left on disk %.1f MB: %.2f times "
                "(goal at most 10)\n",
                double(measured->totalBytes) / 1e6, double(measured->recordBytes) / 1e6,
                double(measured->totalBytes) / double(measured->recordBytes));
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
