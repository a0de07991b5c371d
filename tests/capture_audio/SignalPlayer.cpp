/*
 * Starts command-line playback programs as child processes and makes the 16-bit mono sines and
 * noise they can play. Samples reach a program through a temporary file, except with waiting(),
 * which leaves its input pipe open until play() fills and closes it. The static functions return a
 * player even when nothing could be started, and finish() is where that failure shows. A player
 * from playUnplaced() needs placeOn() before finish().
 */
#include "SignalPlayer.h"

#include <QCoreApplication>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

std::unique_ptr<SignalPlayer> SignalPlayer::playSamples(const QString &sink, const QByteArray &pcm,
                                                        int sampleRate)
{
    return playRaw(pcm, sampleRate, { QStringLiteral("--device=") + sink });
}

std::unique_ptr<SignalPlayer> SignalPlayer::playUnplaced(const QByteArray &pcm, int sampleRate)
{
    // The process id and the running count together keep node names distinct between test
    // processes and between players in one process.
    static int players = 0;
    const QString node = QStringLiteral("tesrano_unplaced_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++players);
    auto player = playRaw(pcm, sampleRate,
                          { QStringLiteral("--property=node.autoconnect=false"),
                            QStringLiteral("--property=node.name=") + node });
    player->m_node = node;
    return player;
}

bool SignalPlayer::placeOn(const QString &sink)
{
    // Only playUnplaced() sets the node name this port name is built from. The one mono output is
    // linked to both the left and the right input of the sink.
    const QString output = m_node + QStringLiteral(":output_MONO");
    for (const QString &channel :
         { QStringLiteral(":playback_FL"), QStringLiteral(":playback_FR") }) {
        // execute() blocks until the tool ends and gives a negative value if it cannot start or
        // crashes, so the comparison covers those cases too. A failure on the right channel leaves
        // the left link in place.
        if (QProcess::execute(QStringLiteral("pw-link"), { output, sink + channel }) != 0)
            return false;
    }
    return true;
}

std::unique_ptr<SignalPlayer> SignalPlayer::playRaw(const QByteArray &pcm, int sampleRate,
                                                    const QStringList &placement)
{
    auto player = std::make_unique<SignalPlayer>();
    // Read from a file: written into the player's pipe from here, only a
    // pipe's worth would reach it while a test blocks its event loop, and the
    // capture would rightly record the player running dry.
    if (!player->m_samples.open() || player->m_samples.write(pcm) != pcm.size()
        || !player->m_samples.flush())
        return player;
    // The player object owns the temporary file, so it must outlive the playback. The flush above
    // matters because the child opens the file by name and would miss bytes still buffered here.
    player->m_process.setStandardInputFile(player->m_samples.fileName());
    player->m_process.start(
        QStringLiteral("pacat"),
        QStringList { QStringLiteral("--playback") } + placement
            + QStringList { QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                            QStringLiteral("--rate=%1").arg(sampleRate),
                            QStringLiteral("--latency-msec=250"), QStringLiteral("--raw") });
    player->m_process.waitForStarted();
    return player;
}

std::unique_ptr<SignalPlayer> SignalPlayer::waiting(const QString &sink, int sampleRate)
{
    auto player = std::make_unique<SignalPlayer>();
    player->m_process.start(QStringLiteral("pacat"),
                            { QStringLiteral("--playback"), QStringLiteral("--device=") + sink,
                              QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                              QStringLiteral("--rate=%1").arg(sampleRate),
                              QStringLiteral("--latency-msec=250"), QStringLiteral("--raw") });
    player->m_process.waitForStarted();
    return player;
}

void SignalPlayer::play(const QByteArray &pcm)
{
    m_process.write(pcm);
    // The channel closes once the queued bytes are written. That end of input lets the program
    // finish, so play() can be called only once per player.
    m_process.closeWriteChannel();
}

std::unique_ptr<SignalPlayer> SignalPlayer::playFile(const QString &sink, const QString &path)
{
    auto player = std::make_unique<SignalPlayer>();
    player->m_process.start(QStringLiteral("paplay"), { QStringLiteral("--device=") + sink, path });
    player->m_process.waitForStarted();
    return player;
}

std::unique_ptr<SignalPlayer>
SignalPlayer::playThroughPipeWire(const QString &sink, const QByteArray &pcm, int sampleRate)
{
    auto player = std::make_unique<SignalPlayer>();
    // A WAV header in front of the samples: the player reads sound files.
    const auto field = [](quint32 value, int bytes) {
        // Lowest byte first, as WAV requires: field(44100, 4) gives 44 AC 00 00 in hex.
        QByteArray encoded;
        for (int i = 0; i < bytes; ++i)
            encoded.append(char((value >> (8 * i)) & 0xff));
        return encoded;
    };
    const auto size = quint32(pcm.size());
    // The first size counts all that follows it, 36 header bytes plus the samples. One second at
    // 48000 Hz has 96000 data bytes, a first size of 96036 and a byte rate of 96000.
    const QByteArray wav = "RIFF" + field(36 + size, 4) + "WAVEfmt " + field(16, 4) + field(1, 2)
        + field(1, 2) + field(quint32(sampleRate), 4) + field(quint32(sampleRate) * 2, 4)
        + field(2, 2) + field(16, 2) + "data" + field(size, 4) + pcm;
    if (!player->m_samples.open() || player->m_samples.write(wav) != wav.size()
        || !player->m_samples.flush())
        return player;
    player->m_process.start(QStringLiteral("pw-play"),
                            { QStringLiteral("--target"), sink, player->m_samples.fileName() });
    player->m_process.waitForStarted();
    return player;
}

bool SignalPlayer::finish(int timeoutMs)
{
    // The wait comes first because exit status and code mean something only after the process has
    // ended. A timeout returns false and leaves it running.
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}

void SignalPlayer::end()
{
    m_process.kill();
    m_process.waitForFinished();
}

QByteArray sine(double frequency, double level, double seconds, int sampleRate)
{
    const auto count = qsizetype(std::lround(seconds * sampleRate));
    std::vector<qint16> samples(static_cast<std::size_t>(count));
    // At level 0.5, 1000 Hz and 48000 samples per second, sample 12 is a quarter period in:
    // 16383.5 rounds to 16384. A level above 1 would exceed the 16-bit range.
    for (qsizetype i = 0; i < count; ++i)
        samples[std::size_t(i)] = qint16(std::lround(
            level * 32767.0 * std::sin(2 * std::numbers::pi * frequency * double(i) / sampleRate)));
    return QByteArray(reinterpret_cast<const char *>(samples.data()),
                      qsizetype(samples.size() * sizeof(qint16)));
}

QByteArray noise(unsigned seed, double level, double seconds, int sampleRate)
{
    const auto count = std::size_t(std::lround(seconds * sampleRate));
    std::mt19937 generator(seed);
    // The level must not be negative, since it forms both bounds.
    std::uniform_real_distribution<double> uniform(-level, level);
    std::vector<qint16> samples(count);
    for (qint16 &sample : samples)
        sample = qint16(std::lround(uniform(generator) * 32767.0));
    return QByteArray(reinterpret_cast<const char *>(samples.data()),
                      qsizetype(samples.size() * sizeof(qint16)));
}
