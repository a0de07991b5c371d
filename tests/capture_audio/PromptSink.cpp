/*
 * Keeps a parec process reading the sink's monitor for as long as the object lives, its output
 * thrown away, after a constructor that blocks for over two seconds.
 */
#include "PromptSink.h"

#include <QThread>

PromptSink::PromptSink(const QString &sink)
{
    m_reader.setStandardOutputFile(QProcess::nullDevice());
    m_reader.start(QStringLiteral("parec"),
                   { QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                     QStringLiteral("--latency-msec=20"), QStringLiteral("--raw") });
    m_reader.waitForStarted();
    // Let what the sink rendered ahead play out.
    QThread::msleep(2100);
}

PromptSink::~PromptSink()
{
    m_reader.kill();
    m_reader.waitForFinished();
}
