// What the whole app costs while it listens, and while it waits, measured on
// the real `tesrano` under the X server and sound server of
// scripts/with-services, with Openbox, signed in against a local fake
// backend that writes a transcript for what it hears:
//   - listening: the panel shows its live transcript while speech plays into
//     both tracks. Windows of the app listening alternate, over several
//     rounds, with windows of the app paused and two `parec` recording the
//     same two sources at the app's own fragment size (2048 frames); the
//     side that goes first alternates from round to round. Prints
//     the app's CPU over that of the two `parec`, the sound server's CPU
//     during the app over during `parec`, the app's context switches a second,
//     the bytes it writes a minute and its CPU per thread.
//   - idle: main window and panel shown, no session: context switches a
//     second (each wake is one or more) and CPU, per thread.
//   - a long session (when asked for): CPU and resident memory of its last
//     minute over its first.
// Goals: CPU ratio ≤ 3.3, main thread ≤ 10 ms a second, sound server ≤ 1.2,
// idle wakes ≤ 1 a second per timer, last minute ≤ 1.2 × the first.
//
// TESRANO_LISTENING_SECONDS: seconds of listening measured in all (60),
// split over TESRANO_LISTENING_ROUNDS rounds (3).
// TESRANO_IDLE_SECONDS: the idle window (30).
// TESRANO_SESSION_MINUTES: the long session's length (0: not run).
// TESRANO_LISTENING_APP: another build of the app to measure.
//
// Run: scripts/with-services build/bench/listening

#include "DesktopProcess.h"
#include "support/EventLoopWait.h"
#include "support/LoadAverage.h"
#include "support/ProcessCpu.h"
#include "support/SignedInApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

double setting(const char *name, double fallback)
{
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value >= 0 ? value : fallback;
}

QByteArray readProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One thread's counters at one instant.
struct ThreadReading {
    QString name;
    double cpu = 0;
    qint64 switches = 0;
};

// Every thread of a process, by thread id: a thread that comes or goes
// between two readings counts from or to zero.
struct ProcessReading {
    std::map<qint64, ThreadReading> threads;
    qint64 writtenBytes = 0;
    double residentMiB = 0;

    static ProcessReading of(qint64 process)
    {
        ProcessReading reading;
        const QString base = QStringLiteral("/proc/%1").arg(process);
        for (const QString &entry :
             QDir(base + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString task = base + QStringLiteral("/task/") + entry;
            ThreadReading thread;
            thread.name = QString::fromUtf8(readProc(task + QStringLiteral("/comm")).trimmed());
            thread.cpu = cpuOfTask(task);
            for (const QByteArray &line : readProc(task + QStringLiteral("/status")).split('\n'))
                if (line.contains("ctxt_switches:"))
                    thread.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            reading.threads.emplace(entry.toLongLong(), thread);
        }
        for (const QByteArray &line : readProc(base + QStringLiteral("/io")).split('\n'))
            if (line.startsWith("write_bytes:"))
                reading.writtenBytes = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        for (const QByteArray &line : readProc(base + QStringLiteral("/status")).split('\n'))
            if (line.startsWith("VmRSS:"))
                reading.residentMiB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return reading;
    }
};

// What a process did between readings, summed over windows, per thread name.
struct Usage {
    std::map<QString, ThreadReading> byName;
    qint64 writtenBytes = 0;

    void add(const ProcessReading &from, const ProcessReading &to)
    {
        for (const auto &[id, after] : to.threads) {
            const auto before = from.threads.find(id);
            ThreadReading &sum = byName[after.name];
            sum.cpu += after.cpu - (before == from.threads.end() ? 0 : before->second.cpu);
            sum.switches
                += after.switches - (before == from.threads.end() ? 0 : before->second.switches);
        }
        writtenBytes += to.writtenBytes - from.writtenBytes;
    }
    double cpu() const
    {
        double total = 0;
        for (const auto &[name, thread] : byName)
            total += thread.cpu;
        return total;
    }
    qint64 switches() const
    {
        qint64 total = 0;
        for (const auto &[name, thread] : byName)
            total += thread.switches;
        return total;
    }
    void printThreads(double seconds) const
    {
        for (const auto &[name, thread] : byName)
            if (thread.cpu > 0 || thread.switches > 0)
                std::printf("  thread %-18s %7.3f s CPU a minute, %7.1f switches a second\n",
                            qPrintable(name), thread.cpu * 60 / seconds,
                            double(thread.switches) / seconds);
    }
};

// The sound server of this run's services: the `pulseaudio` that shares this
// process's runtime folder.
qint64 soundServer()
{
    const QByteArray runtime = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 process = entry.toLongLong(&number);
        if (!number
            || readProc(QStringLiteral("/proc/%1/comm").arg(process)).trimmed() != "pulseaudio")
            continue;
        if (readProc(QStringLiteral("/proc/%1/environ").arg(process)).split('\0').contains(runtime))
            return process;
    }
    return 0;
}

// The sound server's recordings now, one a line: index, source, client,
// driver and sample spec.
QString recordings()
{
    QProcess pactl;
    pactl.start(
        QStringLiteral("pactl"),
        { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs") });
    pactl.waitForFinished();
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

bool runToEnd(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Spoken lines, repeated for `seconds`, as a wav file the sound server plays.
QString speech(const QTemporaryDir &home, const QString &name, const QString &words, double seconds)
{
    const QString once = home.filePath(name + QStringLiteral("-once.wav"));
    const QString looped = home.filePath(name + QStringLiteral(".wav"));
    if (!runToEnd(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), once, words }))
        return {};
    const QString repeats = QString::number(int(seconds / 4) + 1);
    if (!runToEnd(QStringLiteral("sox"), { once, looped, QStringLiteral("repeat"), repeats }))
        return {};
    return looped;
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Speech into both tracks. The microphone here is a program playing into a
// null sink, and so the app's computer audio, which records every program
// but the app, would record it as well: a third stream that a real
// microphone never brings. Its player tells the sound server it is the app's
// process, so computer audio leaves it out, as it leaves out the app's own
// sounds.
struct Players {
    std::vector<std::unique_ptr<QProcess>> processes;

    void start(const QString &speakers, const QString &microphone, qint64 app)
    {
        for (const auto &[file, sink] :
             { std::pair { speakers, QStringLiteral("tesrano_speakers") },
               std::pair { microphone, QStringLiteral("tesrano_microphone") } }) {
            auto player = std::make_unique<QProcess>();
            if (file == microphone) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("PULSE_PROP"),
                                   QStringLiteral("application.process.id=%1").arg(app));
                player->setProcessEnvironment(environment);
            }
            player->start(QStringLiteral("paplay"), { QStringLiteral("--device=") + sink, file });
            processes.push_back(std::move(player));
        }
    }
    ~Players()
    {
        for (auto &process : processes)
            stop(*process);
    }
};

// Two `parec` recording both tracks as the app does: 32-bit float at the
// server's rate and channels, in 2048-frame fragments (46 ms at 44.1 kHz).
struct Recorders {
    std::vector<std::unique_ptr<QProcess>> processes;

    Recorders()
    {
        for (const QString &source : { QStringLiteral("tesrano_microphone.monitor"),
                                       QStringLiteral("tesrano_speakers.monitor") }) {
            auto recorder = std::make_unique<QProcess>();
            recorder->setStandardOutputFile(QProcess::nullDevice());
            recorder->start(QStringLiteral("parec"),
                            { QStringLiteral("--device=") + source,
                              QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                              QStringLiteral("--channels=2"),
                              QStringLiteral("--latency=%1").arg(2048 * 2 * 4) });
            recorder->waitForStarted();
            processes.push_back(std::move(recorder));
        }
    }
    ~Recorders()
    {
        for (auto &process : processes)
            stop(*process);
    }
    double cpu() const
    {
        double total = 0;
        for (const auto &process : processes)
            total += cpuOf(process->processId());
        return total;
    }
};

class Bench {
public:
    int run();

private:
    static bool waitForTrue(double seconds, const std::function<bool()> &done)
    {
        bool met = false;
        waitFor(seconds, [&] { return (met = done()); });
        return met;
    }
    bool click(const QString &label) const { return m_app.click(label); }
    bool audioFlows();
    void idle(qint64 app);
    bool listen(qint64 app, qint64 server);
    void longSession(qint64 app);

    // The speech files the fake speakers and microphone play live beside it.
    QTemporaryDir m_files;
    SignedInApp m_app;
};

// Whether both tracks reach the backend now.
bool Bench::audioFlows()
{
    FakeLiveConnection *live = m_app.backend().lastLiveConnection();
    if (!live)
        return false;
    const qsizetype before = live->receivedOfType(QStringLiteral("audio")).size();
    waitFor(1);
    return live->receivedOfType(QStringLiteral("audio")).size() > before + 20;
}

void Bench::idle(qint64 app)
{
    const double seconds = setting("TESRANO_IDLE_SECONDS", 30);
    if (seconds <= 0)
        return;
    const ProcessReading from = ProcessReading::of(app);
    waitFor(seconds);
    Usage usage;
    usage.add(from, ProcessReading::of(app));
    // A wake that waits for an X server reply switches more than once.
    std::printf("idle (main window and panel shown, no session) over %.0f s: %.2f context "
                "switches a second, CPU %.3f s a minute\n",
                seconds, double(usage.switches()) / seconds, usage.cpu() * 60 / seconds);
    usage.printThreads(seconds);
}

bool Bench::listen(qint64 app, qint64 server)
{
    const double seconds = setting("TESRANO_LISTENING_SECONDS", 60);
    const int rounds = std::max(1, int(setting("TESRANO_LISTENING_ROUNDS", 3)));
    const double window = seconds / rounds;
    const QString speakers = speech(
        m_files, QStringLiteral("speakers"),
        QStringLiteral("Could you tell me about a project you led from start to finish? What was "
                       "the hardest problem in it, and how did you solve it?"),
        2 * window + 20);
    const QString microphone
        = speech(m_files, QStringLiteral("microphone"),
                 QStringLiteral("Sure. I led the move of our billing service to a new platform. We "
                                "measured first, then changed one part at a time."),
                 2 * window + 20);
    if (speakers.isEmpty() || microphone.isEmpty()) {
        std::printf("no speech: espeak-ng and sox are needed\n");
        return false;
    }

    Usage appUsage;
    double appCpu = 0;
    double parecCpu = 0;
    double serverDuringApp = 0;
    double serverDuringParec = 0;
    // The app listens from the start; it is paused while parec records.
    bool appPaused = false;
    const auto measureApp = [&](bool first) {
        if (appPaused && !click(QStringLiteral("Pause / resume")))
            return false;
        appPaused = false;
        if (!waitForTrue(30, [&] { return audioFlows(); })) {
            std::printf("the app does not listen\n");
            return false;
        }
        if (first)
            std::printf("recordings while the app listens (sound server's source outputs):\n%s",
                        qPrintable(recordings()));
        const ProcessReading appFrom = ProcessReading::of(app);
        const double serverFrom = cpuOf(server);
        waitFor(window);
        const ProcessReading appTo = ProcessReading::of(app);
        serverDuringApp += cpuOf(server) - serverFrom;
        appUsage.add(appFrom, appTo);
        return true;
    };
    const auto measureParec = [&](bool first) {
        if (!appPaused && !click(QStringLiteral("Pause / resume")))
            return false;
        appPaused = true;
        waitFor(2);
        Recorders recorders;
        waitFor(1);
        if (first)
            std::printf("recordings while two parec record (float32le 2ch 44100 Hz, %d-byte "
                        "fragments):\n%s",
                        2048 * 2 * 4, qPrintable(recordings()));
        const double parecFrom = recorders.cpu();
        const double serverFromParec = cpuOf(server);
        waitFor(window);
        parecCpu += recorders.cpu() - parecFrom;
        serverDuringParec += cpuOf(server) - serverFromParec;
        return true;
    };
    for (int round = 0; round < rounds; ++round) {
        Players players;
        players.start(speakers, microphone, app);
        // Which side goes first alternates, so that neither always has the
        // fresher machine or the later part of the speech.
        const bool appFirst = round % 2 == 0;
        std::printf("round %d: %s first; load %s\n", round + 1, appFirst ? "the app" : "parec",
                    qPrintable(loadAverage()));
        const bool measured = appFirst ? measureApp(round == 0) && measureParec(round == 0)
                                       : measureParec(false) && measureApp(false);
        if (!measured)
            return false;
    }
    appCpu = appUsage.cpu();

    std::printf("\nlistening CPU ratio vs two parec: %.2f\n", parecCpu > 0 ? appCpu / parecCpu : 0);
    std::printf("sound server CPU ratio during the app vs during two parec: %.2f\n",
                serverDuringParec > 0 ? serverDuringApp / serverDuringParec : 0);
    std::printf("context switches of the app: %.1f a second\n",
                double(appUsage.switches()) / seconds);
    std::printf("bytes written by the app: %.0f a minute\n",
                double(appUsage.writtenBytes) * 60 / seconds);
    std::printf(
        "over %.0f s in %d rounds: app %.3f s, two parec %.3f s, sound server %.3f s during "
        "the app and %.3f s during parec (goals: ratio <= 3.3, sound server <= 1.2)\n",
        seconds, rounds, appCpu, parecCpu, serverDuringApp, serverDuringParec);
    const auto mainThread = appUsage.byName.find(QStringLiteral("tesrano"));
    std::printf("main thread: %.2f ms CPU a second (goal <= 10)\n",
                mainThread == appUsage.byName.end() ? 0 : mainThread->second.cpu * 1000 / seconds);
    appUsage.printThreads(seconds);
    // Listening again, for a long session after this.
    return !appPaused || click(QStringLiteral("Pause / resume"));
}

void Bench::longSession(qint64 app)
{
    const double minutes = setting("TESRANO_SESSION_MINUTES", 0);
    if (minutes < 2)
        return;
    const QString speakers = speech(m_files, QStringLiteral("long-speakers"),
                                    QStringLiteral("How do you handle disagreements within your "
                                                   "team? Tell me about a time it mattered."),
                                    minutes * 60 + 30);
    const QString microphone = speech(
        m_files, QStringLiteral("long-microphone"),
        QStringLiteral("I listen first, then we agree on what we measure."), minutes * 60 + 30);
    Players players;
    players.start(speakers, microphone, app);
    waitFor(2);
    ProcessReading from = ProcessReading::of(app);
    Usage first;
    Usage last;
    double firstResident = 0;
    for (int minute = 1; minute <= int(minutes); ++minute) {
        waitFor(60);
        const ProcessReading to = ProcessReading::of(app);
        if (minute == 1)
            first.add(from, to);
        if (minute == int(minutes))
            last.add(from, to);
        Usage minuteUsage;
        minuteUsage.add(from, to);
        std::printf("session minute %d: CPU %.3f s, RSS %.1f MiB\n", minute, minuteUsage.cpu(),
                    to.residentMiB);
        if (minute == 1)
            firstResident = to.residentMiB;
        from = to;
    }
    std::printf("session of %.0f minutes: last minute over first, CPU %.2f, RSS %.2f (goal <= "
                "1.2)\n",
                minutes, first.cpu() > 0 ? last.cpu() / first.cpu() : 0,
                firstResident > 0 ? from.residentMiB / firstResident : 0);
}

int Bench::run()
{
    const qint64 server = soundServer();
    if (!server) {
        std::printf("no sound server: run under scripts/with-services\n");
        return 1;
    }
    m_app.backend().liveBehaviour().demoTranscript = true;
    if (!m_app.prepare())
        return 1;
    QProcess windowManager;
    if (const auto started = startTestWindowManager(windowManager); !started) {
        std::printf("no window manager: %s\n", qPrintable(started.error()));
        return 1;
    }
    QProcess app;
    app.setProcessEnvironment(m_app.environment());
    app.start(qEnvironmentVariable("TESRANO_LISTENING_APP", QStringLiteral(TESRANO_APP)), {});
    endWithTest(app);
    if (!m_app.findItem())
        return 1;
    std::printf("load before: %s\n", qPrintable(loadAverage()));

    if (!click(QStringLiteral("Prepare / history")) || !click(QStringLiteral("Show Assistant")))
        return 1;
    waitFor(5);
    idle(app.processId());

    if (!click(QStringLiteral("Start listening")))
        return 1;
    const bool listened = listen(app.processId(), server);
    if (listened)
        longSession(app.processId());
    std::printf("load after: %s\n", qPrintable(loadAverage()));
    stop(app);
    return listened ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Each figure shows as soon as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TesranoBench"));
    QGuiApplication::setApplicationName(QStringLiteral("Listening"));
    return Bench().run();
}
