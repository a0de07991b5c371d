/*
 * Controls the test sound server from outside by signalling its process, creating and removing
 * mark files, and running `pactl`. The process ids and marks lie in the folder named by
 * TESRANO_SOUND_CONTROL, which is the state shared with the script that runs the server. Since
 * nothing reports back when a server or device comes or goes, each change is followed by polling
 * against a deadline. UnpluggedMicrophone, Outage and Freeze make their change on construction and
 * undo it in end(), which their destructors also call; began() tells whether the change took hold.
 */
#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <utility>

namespace sound_server {

namespace {

using namespace std::chrono_literals;

// Runs `pactl`, saying nothing of a failure; true when it succeeded. Its
// standard output goes to `output` and its standard error to `errors`.
bool runPactl(const QStringList &arguments, QByteArray *output, QByteArray *errors = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // waitForFinished() is also false when `pactl` could not be started or ran past Qt's default
    // of 30 s. The exit code means something only after a normal exit, so that is checked first.
    const bool succeeded = process.waitForFinished() && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    if (errors)
        *errors = process.readAllStandardError();
    return succeeded;
}

// The folder scripts/sound-server keeps the process id and the stay-away
// mark in.
QString control(const QString &file)
{
    return QDir(qEnvironmentVariable("TESRANO_SOUND_CONTROL")).filePath(file);
}

// Gives 0 when the file is missing, empty or not a number; callers take 0 as "no server".
qint64 serverProcess()
{
    QFile file(control(QStringLiteral("pid")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

bool signal(qint64 process, int signal)
{
    // The check for a positive id matters: kill() with 0 would signal the test's own process
    // group, and with -1 every process it may signal.
    return process > 0 && ::kill(static_cast<pid_t>(process), signal) == 0;
}

bool gone(qint64 process)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled. One that has
    // died but was not yet reaped by its parent still counts as there.
    return ::kill(static_cast<pid_t>(process), 0) != 0;
}

// Waits for a process other than `previous` to serve.
bool servingAgain(qint64 previous)
{
    const QDeadlineTimer deadline(30s);
    // 0 is waited out as well, as the id file may be absent or empty while the server restarts.
    while (serverProcess() == previous || serverProcess() == 0) {
        if (deadline.hasExpired()) {
            qWarning() << "the sound server did not start again";
            return false;
        }
        QThread::msleep(10);
    }
    // Both waits share the one 30 s budget: if the new process shows up after 4 s, 26 s are left
    // for it to serve.
    return waitUntilServing(std::chrono::milliseconds(deadline.remainingTime()));
}

const QString microphone = QStringLiteral("tesrano_microphone");

// Asked over and over while the microphone comes or goes: a refusal meanwhile
// is an answer of "not there", not a failure to warn of.
bool microphonePresent()
{
    QByteArray sources;
    // The tabs on both sides make this match the whole name field, so
    // "tesrano_microphone_feed.monitor" is not taken for the microphone.
    return runPactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources") },
                    &sources)
        && sources.contains("\t" + microphone.toUtf8() + '\t');
}

bool microphoneIs(bool present)
{
    const QDeadlineTimer deadline(10s);
    while (microphonePresent() != present) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The arguments of the PulseAudio daemon's module that makes the microphone,
// its index first; empty where there is none.
QStringList microphoneModule()
{
    QByteArray modules;
    pactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules") }, &modules);
    for (const QByteArray &line : modules.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A line "23\tmodule-remap-source\tsource_name=tesrano_microphone master=x" gives the list
        // "23", "source_name=tesrano_microphone", "master=x".
        if (fields.size() > 2 && fields[1] == "module-remap-source"
            && fields[2].split(' ').contains("source_name=" + microphone.toUtf8()))
            return QString::fromUtf8(fields[0] + ' ' + fields[2]).split(u' ');
    }
    return {};
}

} // namespace

Kind kind()
{
    // Any other value, or none, counts as the PulseAudio daemon.
    return qEnvironmentVariable("TESRANO_SOUND_SERVER") == QStringLiteral("pipewire")
        ? Kind::pipeWire
        : Kind::pulseAudio;
}

QString name()
{
    return kind() == Kind::pipeWire ? QStringLiteral("pipewire") : QStringLiteral("pulseaudio");
}

double recordingAttachSeconds()
{
    return kind() == Kind::pipeWire ? 0.4 : 0.2;
}

bool pactl(const QStringList &arguments, QByteArray *output)
{
    QByteArray errors;
    const bool succeeded = runPactl(arguments, output, &errors);
    if (!succeeded)
        qWarning() << "pactl" << arguments << errors;
    return succeeded;
}

QString loadNullSink(const QString &name)
{
    QByteArray module;
    if (!pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                 QStringLiteral("sink_name=") + name },
               &module))
        return {};
    // `pactl load-module` prints the new module's index and a line break, which is trimmed off.
    return QString::fromUtf8(module).trimmed();
}

bool waitUntilServing(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The body runs before the deadline is looked at, so even a timeout of zero gets one attempt.
    do {
        // A server starting refuses for a while: that is what this waits out.
        QByteArray sinks;
        if (runPactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks") },
                     &sinks)
            && sinks.contains("\ttesrano_speakers\t")
            && sinks.contains("\ttesrano_microphone_feed\t") && microphonePresent())
            return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    qWarning() << "the sound server does not serve the fake devices";
    return false;
}

bool restart()
{
    // Read before the kill, because servingAgain() recognises the new server by its differing id.
    // With no server running the signal is refused and nothing is waited for.
    const qint64 before = serverProcess();
    return signal(before, SIGKILL) && servingAgain(before);
}

bool suspendSink(const QString &sink, bool suspended)
{
    return pactl({ QStringLiteral("suspend-sink"), sink,
                   suspended ? QStringLiteral("1") : QStringLiteral("0") });
}

UnpluggedMicrophone::UnpluggedMicrophone()
{
    if (kind() == Kind::pulseAudio) {
        m_module = microphoneModule();
        // takeFirst() uses up the index, leaving in m_module just the arguments that end() loads
        // the module with again.
        if (m_module.isEmpty() || !pactl({ QStringLiteral("unload-module"), m_module.takeFirst() }))
            return;
    } else {
        // Opening the mark for writing creates it, and that comes before the signal, so the
        // microphone's process is never ended without the mark in place.
        QFile away(control(QStringLiteral("microphone-away")));
        QFile pid(control(QStringLiteral("microphone-pid")));
        if (!away.open(QIODevice::WriteOnly) || !pid.open(QIODevice::ReadOnly)
            || !signal(pid.readAll().trimmed().toLongLong(), SIGTERM))
            return;
    }
    m_began = microphoneIs(false);
}

UnpluggedMicrophone::~UnpluggedMicrophone()
{
    end();
}

bool UnpluggedMicrophone::end()
{
    // Only the first call acts, so the destructor does nothing more after an explicit end().
    if (std::exchange(m_ended, true))
        return true;
    if (kind() == Kind::pulseAudio) {
        // An empty list means no such module was found at the start, so there is none to load
        // again.
        if (!m_module.isEmpty()
            && !pactl(
                QStringList { QStringLiteral("load-module"), QStringLiteral("module-remap-source") }
                + m_module))
            return false;
    } else {
        QFile::remove(control(QStringLiteral("microphone-away")));
    }
    // The source has to be back before it can be made the default, hence the wait first.
    return microphoneIs(true) && pactl({ QStringLiteral("set-default-source"), microphone });
}

Outage::Outage()
{
    // Created before the kill, so the mark already stands when the server dies.
    QFile away(control(QStringLiteral("away")));
    const qint64 process = serverProcess();
    if (!away.open(QIODevice::WriteOnly) || !signal(process, SIGKILL))
        return;
    const QDeadlineTimer deadline(5s);
    // kill() returns before the process has ended, so its end is awaited for up to 5 s.
    while (!gone(process) && !deadline.hasExpired())
        QThread::msleep(10);
    m_began = gone(process);
}

Outage::~Outage()
{
    end();
}

bool Outage::end()
{
    if (m_ended)
        return true;
    m_ended = true;
    // Read before the mark goes, while it still names the old process; read later, it could
    // already be the new server's id and servingAgain() would wait in vain.
    const qint64 before = serverProcess();
    QFile::remove(control(QStringLiteral("away")));
    // If the outage never began, the server may still run under the same id, and waiting for
    // another one would use up the whole 30 s.
    return !m_began || servingAgain(before);
}

Freeze::Freeze()
{
    const qint64 process = serverProcess();
    if (signal(process, SIGSTOP))
        m_process = process;
}

Freeze::~Freeze()
{
    end();
}

void Freeze::end()
{
    // Harmless to repeat: after the first call, or when the freeze failed, m_process is 0 and
    // signal() refuses it.
    signal(m_process, SIGCONT);
    m_process = 0;
}

} // namespace sound_server
