/*
 * Runs `parec` as a child process and gathers its raw output in one byte buffer. Both constructors
 * only choose the device arguments and leave the start to record(), began() waits for the first
 * bytes, and finish() ends the child and turns the whole buffer into samples.
 */
#include "StreamWitness.h"

StreamWitness::StreamWitness(const QString &sink, unsigned playback, int sampleRate)
{
    record({ QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
             QStringLiteral("--monitor-stream=%1").arg(playback),
             QStringLiteral("--rate=%1").arg(sampleRate) });
}

StreamWitness::StreamWitness(const QString &source, int sampleRate)
{
    record({ QStringLiteral("--device=") + source, QStringLiteral("--rate=%1").arg(sampleRate) });
}

void StreamWitness::record(const QStringList &arguments)
{
    // Read as it comes, or the pipe would fill while the test runs its loop.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_recorded += m_process.readAllStandardOutput(); });
    m_process.start(
        QStringLiteral("parec"),
        arguments
            + QStringList { QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                            QStringLiteral("--latency-msec=20"), QStringLiteral("--raw") });
    m_process.waitForStarted();
}

StreamWitness::~StreamWitness()
{
    m_process.kill();
    m_process.waitForFinished();
}

bool StreamWitness::began()
{
    return !m_recorded.isEmpty() || m_process.waitForReadyRead(5000);
}

std::vector<qint16> StreamWitness::finish()
{
    m_process.terminate();
    m_process.waitForFinished();
    // Takes what the handler has not read yet, so that the tail of the recording is kept.
    m_recorded += m_process.readAllStandardOutput();
    const auto *samples = reinterpret_cast<const qint16 *>(m_recorded.constData());
    // The division drops a half sample at the end: 5 bytes give 2 samples.
    return { samples, samples + m_recorded.size() / qsizetype(sizeof(qint16)) };
}
