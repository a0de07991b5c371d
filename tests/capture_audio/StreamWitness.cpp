#include "StreamWitness.h"

StreamWitness::StreamWitness(const QString &sink, unsigned playback, int sampleRate)
{
    // Read as it comes, or the pipe would fill while the test runs its loop.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_recorded += m_process.readAllStandardOutput(); });
    m_process.start(QStringLiteral("parec"),
                    { QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                      QStringLiteral("--monitor-stream=%1").arg(playback),
                      QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                      QStringLiteral("--rate=%1").arg(sampleRate),
                      QStringLiteral("--latency-msec=20"), QStringLiteral("--raw") });
    m_process.waitForStarted();
}

StreamWitness::~StreamWitness()
{
    m_process.kill();
    m_process.waitForFinished();
}

std::vector<qint16> StreamWitness::finish()
{
    m_process.terminate();
    m_process.waitForFinished();
    m_recorded += m_process.readAllStandardOutput();
    const auto *samples = reinterpret_cast<const qint16 *>(m_recorded.constData());
    return { samples, samples + m_recorded.size() / qsizetype(sizeof(qint16)) };
}
