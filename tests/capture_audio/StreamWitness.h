#pragma once

#include <QProcess>
#include <QString>

#include <vector>

// Records one program's playback beside the app through `parec`, the
// server's own client on a connection of its own: what the program sounded,
// with every pause that a server held up under load played into it, against
// which the app's recording is measured.
class StreamWitness {
public:
    // Records the playback stream (sink input) of that index on its sink, as
    // 16-bit mono at the rate.
    StreamWitness(const QString &sink, unsigned playback, int sampleRate);
    ~StreamWitness();
    StreamWitness(const StreamWitness &) = delete;
    StreamWitness &operator=(const StreamWitness &) = delete;

    // Ends the recording and gives all it recorded.
    std::vector<qint16> finish();

private:
    QProcess m_process;
    QByteArray m_recorded;
};
