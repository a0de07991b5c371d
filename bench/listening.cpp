// What the whole app costs while it listens, and while it waits, measured on
// the real `tesrano` under the X server and sound server of
// scripts/with-services (PulseAudio, or PipeWire with
// TESRANO_SOUND_SERVER=pipewire), with Openbox, signed in against a local fake
// backend that writes a transcript for what it hears:
//   - listening: the panel shows its live transcript while speech plays into
//     both tracks. Over several rounds, windows of the app listening
//     alternate with windows of the app paused and two `parec` recording the
//     same two sources at the app's own fragment size (2048 frames), and
//     with windows of the app paused and tesrano_listening_floor listening:
//     the leanest client of the app's composition (two recordings, a
//     converting worker, every frame sent over a WebSocket to the same
//     backend, a translucent panel with two level bars at the meters'
//     cadence). The side that goes first rotates from round to round. Prints
//     the app's CPU over that of the two `parec` and over the floor's, and
//     the floor's over the two `parec`, over all rounds and by round (their
//     range and median), the sound server's CPU during the app
//     and during the floor over during `parec`, the app's context switches a
//     second, the bytes it writes a minute, and the app's and the floor's
//     CPU per thread.
//   - idle: main window and panel shown, no session: context switches a
//     second (each wake is one or more) and CPU, per thread.
//   - a long session (when asked for): CPU and resident memory of its last
//     minute over its first.
// Goals: CPU ratio ≤ 3.3 over two `parec` and ≤ 1.2 over the floor, main
// thread ≤ 10 ms a second, sound server ≤ 1.2, idle wakes ≤ 1 a second per
// timer, last minute ≤ 1.2 × the first.
//
// TESRANO_LISTENING_SECONDS: seconds each side is measured in all (60),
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
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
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

// The sound server of this run's services, by the runtime folder it shares
// with this process: the process that serves the PulseAudio protocol (the
// PulseAudio daemon, or pipewire-pulse) and, under PipeWire, the `pipewire`
// that runs the graph and moves the samples.
std::vector<qint64> soundServer()
{
    const QByteArray runtime = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    std::vector<qint64> processes;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 process = entry.toLongLong(&number);
        const QByteArray name = readProc(QStringLiteral("/proc/%1/comm").arg(process)).trimmed();
        if (number && (name == "pulseaudio" || name == "pipewire-pulse" || name == "pipewire")
            && readProc(QStringLiteral("/proc/%1/environ").arg(process))
                   .split('\0')
                   .contains(runtime))
            processes.push_back(process);
    }
    return processes;
}

double cpuOfAll(const std::vector<qint64> &processes)
{
    double total = 0;
    for (const qint64 process : processes)
        total += cpuOf(process);
    return total;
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

// Speech into both tracks. The microphone here is a program playing into the
// null sink that feeds the fake microphone, and so the app's computer audio,
// which records every program but the app, would record it as well: a third
// stream that a real microphone never brings. Its player tells the sound
// server it is the app's process, so computer audio leaves it out, as it
// leaves out the app's own sounds.
struct Players {
    std::vector<std::unique_ptr<QProcess>> processes;

    void start(const QString &speakers, const QString &microphone, qint64 app)
    {
        for (const auto &[file, sink] :
             { std::pair { speakers, QStringLiteral("tesrano_speakers") },
               std::pair { microphone, QStringLiteral("tesrano_microphone_feed") } }) {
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

// The sample rate of a source, as the sound server lists it ("float32le 2ch
// 48000Hz"); 44.1 kHz, PulseAudio's default, when it is not listed.
int sourceRate(const QString &source)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources") });
    pactl.waitForFinished();
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.value(1) != source.toUtf8())
            continue;
        for (const QByteArray &word : fields.value(3).split(' '))
            if (word.endsWith("Hz"))
                return word.chopped(2).toInt();
    }
    return 44100;
}

// Two `parec` recording both tracks as the app does: 32-bit float at the
// server's rate and channels, in 2048-frame fragments (46 ms at 44.1 kHz).
struct Recorders {
    std::vector<std::unique_ptr<QProcess>> processes;

    Recorders()
    {
        for (const QString &source :
             { QStringLiteral("tesrano_microphone"), QStringLiteral("tesrano_speakers.monitor") }) {
            auto recorder = std::make_unique<QProcess>();
            recorder->setStandardOutputFile(QProcess::nullDevice());
            recorder->start(QStringLiteral("parec"),
                            { QStringLiteral("--device=") + source,
                              QStringLiteral("--format=float32le"),
                              QStringLiteral("--rate=%1").arg(sourceRate(source)),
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

// The listening floor, signed in to the backend at `origin`; it leaves out
// the microphone's player, which claims to be the app.
struct Floor {
    QProcess process;

    Floor(const QString &origin, const QString &accessToken, qint64 app)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESRANO_LISTENING_FLOOR_TOKEN"), accessToken);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        endWithTest(process);
        process.start(QStringLiteral(TESRANO_LISTENING_FLOOR), { origin, QString::number(app) });
    }
    ~Floor() { stop(process); }
};

// What one side used over the windows it was measured in.
struct Side {
    Usage usage;
    double serverCpu = 0;

    double cpu() const { return usage.cpu(); }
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
    FakeLiveConnection *connection(bool app) const;
    bool audioFlows(bool app);
    void idle(qint64 app);
    bool listen(qint64 app, const std::vector<qint64> &server);
    void longSession(qint64 app);

    // The speech files the fake speakers and microphone play live beside it.
    QTemporaryDir m_files;
    SignedInApp m_app;
    // The live session of the app's connections; the floor's are of others.
    QString m_appSession;
};

QString sessionOf(const FakeLiveConnection &live)
{
    const QList<QJsonObject> starts = live.receivedOfType(QStringLiteral("start"));
    return starts.isEmpty() ? QString()
                            : starts.first().value(QStringLiteral("sessionID")).toString();
}

// The newest live connection of the app, or of the floor. The app's first
// connection names the app's session.
FakeLiveConnection *Bench::connection(bool app) const
{
    const QList<FakeLiveConnection *> all = m_app.backend().liveConnections();
    for (auto live = all.rbegin(); live != all.rend(); ++live) {
        const QString session = sessionOf(**live);
        if (!session.isEmpty() && (session == m_appSession) == app)
            return *live;
    }
    return nullptr;
}

// Whether both tracks of the app, or of the floor, reach the backend now.
bool Bench::audioFlows(bool app)
{
    if (app && m_appSession.isEmpty()) {
        const QList<FakeLiveConnection *> all = m_app.backend().liveConnections();
        if (!all.isEmpty())
            m_appSession = sessionOf(*all.first());
    }
    FakeLiveConnection *live = connection(app);
    if (!live)
        return false;
    const QPointer<FakeLiveConnection> watched(live);
    const auto count = [&](const QString &track) {
        qsizetype frames = 0;
        for (const QJsonObject &audio : watched->receivedOfType(QStringLiteral("audio")))
            frames += audio.value(QStringLiteral("track")).toString() == track;
        return frames;
    };
    const qsizetype microphone = count(QStringLiteral("microphone"));
    const qsizetype system = count(QStringLiteral("system"));
    waitFor(1);
    return watched && count(QStringLiteral("microphone")) > microphone + 10
        && count(QStringLiteral("system")) > system + 10;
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

bool Bench::listen(qint64 app, const std::vector<qint64> &server)
{
    const double seconds = setting("TESRANO_LISTENING_SECONDS", 60);
    const int rounds = std::max(1, int(setting("TESRANO_LISTENING_ROUNDS", 3)));
    const double window = seconds / rounds;
    const QString speakers = speech(
        m_files, QStringLiteral("speakers"),
        QStringLiteral("Could you tell me about a project you led from start to finish? What was "
                       "the hardest problem in it, and how did you solve it?"),
        3 * window + 40);
    const QString microphone
        = speech(m_files, QStringLiteral("microphone"),
                 QStringLiteral("Sure. I led the move of our billing service to a new platform. We "
                                "measured first, then changed one part at a time."),
                 3 * window + 40);
    if (speakers.isEmpty() || microphone.isEmpty()) {
        std::printf("no speech: espeak-ng and sox are needed\n");
        return false;
    }
    const QString floorToken
        = m_app.backend().issueCredentials().value(QStringLiteral("accessToken")).toString();

    Side appSide;
    Side parecSide;
    Side floorSide;
    double parecCpu = 0;
    // The CPU each side used in its window of the current round: the app,
    // two parec, the floor.
    std::array<double, 3> roundCpu {};
    // Each round's ratios: the app over two parec, the app over the floor,
    // the floor over two parec.
    std::array<std::vector<double>, 3> roundRatios;
    // The app listens from the start; it is paused while parec or the floor
    // records.
    bool appPaused = false;
    const auto pauseApp = [&] {
        if (!appPaused && !click(QStringLiteral("Pause / resume")))
            return false;
        appPaused = true;
        waitFor(2);
        return true;
    };
    // Measures a process's threads, and the sound server, for one window.
    const auto measure = [&](Side &side, qint64 process, const char *name, double &used) {
        const ProcessReading from = ProcessReading::of(process);
        const double serverFrom = cpuOfAll(server);
        waitFor(window);
        const ProcessReading to = ProcessReading::of(process);
        side.serverCpu += cpuOfAll(server) - serverFrom;
        Usage usage;
        usage.add(from, to);
        side.usage.add(from, to);
        used = usage.cpu();
        std::printf("  %s: %.2f ms CPU a second\n", name, used * 1000 / window);
    };
    const auto measureApp = [&](bool first) {
        if (appPaused && !click(QStringLiteral("Pause / resume")))
            return false;
        appPaused = false;
        if (!waitForTrue(30, [&] { return audioFlows(true); })) {
            std::printf("the app does not listen\n");
            return false;
        }
        if (first)
            std::printf("recordings while the app listens (sound server's source outputs):\n%s",
                        qPrintable(recordings()));
        measure(appSide, app, "the app", roundCpu[0]);
        return true;
    };
    const auto measureParec = [&](bool first) {
        if (!pauseApp())
            return false;
        Recorders recorders;
        waitFor(1);
        if (first)
            std::printf("recordings while two parec record (float32le 2ch, %d-byte "
                        "fragments):\n%s",
                        2048 * 2 * 4, qPrintable(recordings()));
        const double parecFrom = recorders.cpu();
        const double serverFrom = cpuOfAll(server);
        waitFor(window);
        const double used = recorders.cpu() - parecFrom;
        roundCpu[1] = used;
        parecCpu += used;
        parecSide.serverCpu += cpuOfAll(server) - serverFrom;
        std::printf("  two parec: %.2f ms CPU a second\n", used * 1000 / window);
        return true;
    };
    const auto measureFloor = [&](bool first) {
        if (!pauseApp())
            return false;
        Floor floor(m_app.backend().origin(), floorToken, app);
        if (!waitForTrue(30, [&] { return audioFlows(false); })) {
            std::printf("the listening floor does not listen\n");
            return false;
        }
        if (first)
            std::printf("recordings while the floor listens:\n%s", qPrintable(recordings()));
        measure(floorSide, floor.process.processId(), "the floor", roundCpu[2]);
        return true;
    };
    const auto ratio = [](double over, double under) { return under > 0 ? over / under : 0; };
    const std::array<std::function<bool(bool)>, 3> sides { measureApp, measureParec, measureFloor };
    for (int round = 0; round < rounds; ++round) {
        Players players;
        players.start(speakers, microphone, app);
        // Which side goes first rotates, so that none always has the
        // fresher machine or the later part of the speech.
        std::printf("round %d: load %s\n", round + 1, qPrintable(loadAverage()));
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            if (!sides[(std::size_t(round) + turn) % sides.size()](round == 0))
                return false;
        }
        const std::array<double, 3> ratios { ratio(roundCpu[0], roundCpu[1]),
                                             ratio(roundCpu[0], roundCpu[2]),
                                             ratio(roundCpu[2], roundCpu[1]) };
        std::printf("  ratios: app/parec %.2f, app/floor %.2f, floor/parec %.2f\n", ratios[0],
                    ratios[1], ratios[2]);
        for (std::size_t i = 0; i < ratios.size(); ++i)
            roundRatios[i].push_back(ratios[i]);
    }
    const double appCpu = appSide.cpu();
    const double floorCpu = floorSide.cpu();
    // The spread of the rounds, which another program on the machine widens.
    const auto spread = [](std::vector<double> values) {
        std::ranges::sort(values);
        const std::size_t middle = values.size() / 2;
        const double median
            = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
        return QStringLiteral("%1-%2 (median %3)")
            .arg(values.front(), 0, 'f', 2)
            .arg(values.back(), 0, 'f', 2)
            .arg(median, 0, 'f', 2);
    };

    std::printf("\nlistening CPU ratio vs two parec: %.2f (goal <= 3.3)\n",
                ratio(appCpu, parecCpu));
    std::printf("listening CPU ratio vs the listening floor: %.2f (goal <= 1.2)\n",
                ratio(appCpu, floorCpu));
    std::printf("the listening floor's CPU ratio vs two parec: %.2f\n", ratio(floorCpu, parecCpu));
    std::printf("by round: app/parec %s, app/floor %s, floor/parec %s\n",
                qPrintable(spread(roundRatios[0])), qPrintable(spread(roundRatios[1])),
                qPrintable(spread(roundRatios[2])));
    std::printf("sound server CPU ratio during the app vs during two parec: %.2f (goal <= 1.2); "
                "during the floor vs during two parec: %.2f\n",
                ratio(appSide.serverCpu, parecSide.serverCpu),
                ratio(floorSide.serverCpu, parecSide.serverCpu));
    std::printf("context switches of the app: %.1f a second\n",
                double(appSide.usage.switches()) / seconds);
    std::printf("bytes written by the app: %.0f a minute\n",
                double(appSide.usage.writtenBytes) * 60 / seconds);
    std::printf("over %.0f s each in %d rounds: app %.3f s, floor %.3f s, two parec %.3f s, sound "
                "server %.3f s during the app, %.3f s during the floor and %.3f s during parec\n",
                seconds, rounds, appCpu, floorCpu, parecCpu, appSide.serverCpu, floorSide.serverCpu,
                parecSide.serverCpu);
    const auto mainThread = appSide.usage.byName.find(QStringLiteral("tesrano"));
    std::printf("main thread: %.2f ms CPU a second (goal <= 10)\n",
                mainThread == appSide.usage.byName.end() ? 0
                                                         : mainThread->second.cpu * 1000 / seconds);
    std::printf("the app's threads:\n");
    appSide.usage.printThreads(seconds);
    std::printf("the listening floor's threads:\n");
    floorSide.usage.printThreads(seconds);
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
    const std::vector<qint64> server = soundServer();
    if (server.empty()) {
        std::printf("no sound server: run under scripts/with-services\n");
        return 1;
    }
    std::printf("sound server:");
    for (const qint64 process : server)
        std::printf(" %s (%lld)",
                    readProc(QStringLiteral("/proc/%1/comm").arg(process)).trimmed().constData(),
                    process);
    std::printf("\n");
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
