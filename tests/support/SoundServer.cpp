#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace sound_server {

namespace {

using namespace std::chrono_literals;

// The folder scripts/sound-server keeps the process id and the stay-away
// mark in.
QString control(const QString &file)
{
    return QDir(qEnvironmentVariable("TESRANO_SOUND_CONTROL")).filePath(file);
}

qint64 serverProcess()
{
    QFile file(control(QStringLiteral("pid")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

bool signal(qint64 process, int signal)
{
    return process > 0 && ::kill(static_cast<pid_t>(process), signal) == 0;
}

bool gone(qint64 process)
{
    return ::kill(static_cast<pid_t>(process), 0) != 0;
}

// Waits for a process other than `previous` to serve.
bool servingAgain(qint64 previous)
{
    const QDeadlineTimer deadline(30s);
    while (serverProcess() == previous || serverProcess() == 0) {
        if (deadline.hasExpired()) {
            qWarning() << "the sound server did not start again";
            return false;
        }
        QThread::msleep(10);
    }
    return waitUntilServing(std::chrono::milliseconds(deadline.remainingTime()));
}

} // namespace

Kind kind()
{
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
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool ok = process.waitForFinished() && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    if (!ok)
        qWarning() << "pactl" << arguments << process.readAllStandardError();
    return ok;
}

bool waitUntilServing(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    do {
        QProcess process;
        process.start(QStringLiteral("pactl"),
                      { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks") });
        process.waitForFinished();
        const QByteArray sinks = process.readAllStandardOutput();
        if (process.exitCode() == 0 && sinks.contains("\ttesrano_speakers\t")
            && sinks.contains("\ttesrano_microphone\t"))
            return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    qWarning() << "the sound server does not serve both sinks";
    return false;
}

bool restart()
{
    const qint64 before = serverProcess();
    return signal(before, SIGKILL) && servingAgain(before);
}

bool suspendSink(const QString &sink, bool suspended)
{
    return pactl({ QStringLiteral("suspend-sink"), sink,
                   suspended ? QStringLiteral("1") : QStringLiteral("0") });
}

Outage::Outage()
{
    QFile away(control(QStringLiteral("away")));
    const qint64 process = serverProcess();
    if (!away.open(QIODevice::WriteOnly) || !signal(process, SIGKILL))
        return;
    const QDeadlineTimer deadline(5s);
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
    const qint64 before = serverProcess();
    QFile::remove(control(QStringLiteral("away")));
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
    signal(m_process, SIGCONT);
    m_process = 0;
}

} // namespace sound_server
