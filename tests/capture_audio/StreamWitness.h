#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// Records one program's playback, or a source, beside the app through
// `parec`, the server's own client on a connection of its own: what the
// program sounded or the source gave, with every pause that a server held up
// under load played into it, against which the app's recording is measured.
class StreamWitness {
public:
    // Records the playback stream (sink input) of that index on its sink, as
    // 16-bit mono at the rate.
    StreamWitness(const QString &sink, unsigned playback, int sampleRate);
    // Records what a source gives, as 16-bit mono at the rate.
    StreamWitness(const QString &source, int sampleRate);
    ~StreamWitness();
    StreamWitness(const StreamWitness &) = delete;
    StreamWitness &operator=(const StreamWitness &) = delete;

    // Waits until the recording has handed over its first samples.
    bool began();
    // Ends the recording and gives all it recorded.
    std::vector<qint16> finish();

private:
    void record(const QStringList &arguments);

    QProcess m_process;
    QByteArray m_recorded;
};
