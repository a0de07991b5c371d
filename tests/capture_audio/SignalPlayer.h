#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

#include <memory>

// Plays audio into a sink of the test sound server through `pacat`, the
// server's own playback client, as another program on the machine would.
class SignalPlayer {
public:
    // Raw 16-bit mono samples at the given rate, played once.
    static std::unique_ptr<SignalPlayer> playSamples(const QString &sink, const QByteArray &pcm,
                                                     int sampleRate);
    // Raw 16-bit mono samples played once by a stream that PipeWire places
    // on no sink: it plays nowhere until placeOn() links it to one, as a
    // patchbay would.
    static std::unique_ptr<SignalPlayer> playUnplaced(const QByteArray &pcm, int sampleRate);
    bool placeOn(const QString &sink);
    // A player whose stream is open but waits for its samples (raw 16-bit
    // mono at the rate), given later with play().
    static std::unique_ptr<SignalPlayer> waiting(const QString &sink, int sampleRate);
    void play(const QByteArray &pcm);

    // A sound file (WAV), played once with `paplay`.
    static std::unique_ptr<SignalPlayer> playFile(const QString &sink, const QString &path);

    // Raw 16-bit mono samples played once by `pw-play`, a program of
    // PipeWire's own interface, which names its process on its client only.
    static std::unique_ptr<SignalPlayer> playThroughPipeWire(const QString &sink,
                                                             const QByteArray &pcm, int sampleRate);

    // Waits until everything was played; false when playing failed.
    bool finish(int timeoutMs = 30000);
    // Ends the playing at once.
    void end();

    qint64 processID() const { return m_process.processId(); }

private:
    static std::unique_ptr<SignalPlayer> playRaw(const QByteArray &pcm, int sampleRate,
                                                 const QStringList &placement);

    QTemporaryFile m_samples;
    QProcess m_process;
    // PipeWire's name of an unplaced player's stream.
    QString m_node;
};

// A sine of the given frequency and peak level (0..1), as 16-bit mono samples.
QByteArray sine(double frequency, double level, double seconds, int sampleRate);

// White noise of the given peak level (0..1), as 16-bit mono samples, the
// same for the same seed: a signal found by its shape wherever it lands.
QByteArray noise(unsigned seed, double level, double seconds, int sampleRate);
