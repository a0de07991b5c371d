#include "FrameCollector.h"
#include "PromptSink.h"
#include "ServerControl.h"
#include "SignalPlayer.h"
#include "WholeDisplay.h"

#include "capture/audio/AudioCaptureService.h"
#include "capture/audio/PulseConnection.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");

// Ends the test program when a step outlasts its limit, so that capture that
// hangs fails the run instead of holding it for ever.
class Watchdog {
public:
    Watchdog(std::string step, std::chrono::milliseconds limit)
        : m_step(std::move(step)), m_thread([this, limit] { watch(limit); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard guard(m_lock);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    void watch(std::chrono::milliseconds limit)
    {
        std::unique_lock guard(m_lock);
        if (m_wake.wait_for(guard, limit, [this] { return m_done; }))
            return;
        std::fprintf(stderr, "HUNG: %s did not return within %lld ms\n", m_step.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
    }

    std::string m_step;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

QByteArray blip(int milliseconds)
{
    return sine(700, 0.2, milliseconds / 1000.0, 48000);
}

void waitForAll(std::vector<std::unique_ptr<SignalPlayer>> &players)
{
    for (auto &player : players)
        player->finish(15000);
}

// What other programs on the desktop do during a call.
void sentencesInARow()
{
    for (int i = 0; i < 6; ++i) {
        QProcess speech;
        speech.start(QStringLiteral("sh"),
                     { QStringLiteral("-c"),
                       QStringLiteral("espeak-ng --stdout 'Tell me about a project.' | paplay -d ")
                           + speakers });
        speech.waitForFinished(15000);
    }
}

void blipsInARow()
{
    for (const int milliseconds : { 60, 90, 120, 180, 240, 300, 60, 150 }) {
        auto player = SignalPlayer::playSamples(speakers, blip(milliseconds), 48000);
        player->finish(15000);
    }
}

// Kills a player a set time after the server announced its stream, from
// the thread that hears the announcement: the capture hears it at the same
// moment and is then asking about the stream or starting its recording.
class KillOnAnnouncement {
public:
    KillOnAnnouncement()
    {
        m_connection = ServerControl::connectAsMixer();
        if (!m_connection)
            return;
        m_connection->watchEvents([this](PulseEvent event) {
            const qint64 victim = m_victim.exchange(0);
            if (event.kind != PulseEvent::Kind::playbackNew || victim <= 0) {
                m_victim = victim;
                return;
            }
            const auto until = std::chrono::steady_clock::now() + m_delay.load();
            while (std::chrono::steady_clock::now() < until) { }
            ::kill(static_cast<pid_t>(victim), SIGKILL);
        });
    }
    ~KillOnAnnouncement()
    {
        if (m_connection)
            m_connection->watchEvents(nullptr);
    }
    KillOnAnnouncement(const KillOnAnnouncement &) = delete;
    KillOnAnnouncement &operator=(const KillOnAnnouncement &) = delete;

    bool ready() const { return m_connection != nullptr; }

    void killAfter(std::chrono::microseconds delay)
    {
        auto player = SignalPlayer::waiting(speakers, 48000);
        m_delay = delay;
        m_victim = player->processID();
        // A player whose stream was not announced in time is ended here.
        player->finish(2000);
        m_victim = 0;
        player->end();
    }

private:
    std::shared_ptr<PulseConnection> m_connection;
    std::atomic<qint64> m_victim = 0;
    std::atomic<std::chrono::microseconds> m_delay { std::chrono::microseconds(0) };
};

// Players killed between a few microseconds and a few milliseconds after
// their stream appeared, so that some end while their recording starts.
void killedWhileStarting()
{
    KillOnAnnouncement killer;
    ASSERT_TRUE(killer.ready());
    for (int round = 0; round < 3; ++round) {
        for (int delay = 0; delay <= 4000; delay += 100)
            killer.killAfter(std::chrono::microseconds(delay));
    }
}

void endingAtOnce()
{
    for (int i = 0; i < 10; ++i) {
        auto player = SignalPlayer::playSamples(speakers, blip(3), 48000);
        player->finish(15000);
    }
}

void twoAtOnce()
{
    for (const auto &[first, second] :
         std::vector<std::pair<int, int>> { { 60, 60 }, { 300, 80 }, { 120, 250 }, { 5, 200 } }) {
        std::vector<std::unique_ptr<SignalPlayer>> players;
        players.push_back(SignalPlayer::playSamples(speakers, blip(first), 48000));
        players.push_back(SignalPlayer::playSamples(speakers, blip(second), 48000));
        waitForAll(players);
    }
}

struct ChurnCase {
    const char *name;
    std::function<void()> play;
};

class StreamChurnTest : public testing::TestWithParam<ChurnCase> {
protected:
    void TearDown() override
    {
        const Watchdog watchdog("stop() after the test", std::chrono::seconds(10));
        QCoro::waitFor(service.stop());
    }

    // Players end as soon as they have played, as on a sound card.
    PromptSink speakersPrompt { speakers };
    SystemClock clock;
    AudioCaptureService service { clock };
};

} // namespace

TEST_P(StreamChurnTest, captureGoesOnAndStopsPromptlyWhileOtherProgramsComeAndGo)
{
    const Watchdog watchdog(std::string("the case ") + GetParam().name, std::chrono::seconds(120));
    ASSERT_TRUE(
        QCoro::waitFor(service.start({ Track::microphone, Track::system }, wholeDisplay())));
    FrameCollector collector(service.pipeline().events());
    bool failed = false;
    service.onFailure = [&failed](const AudioSourceFailure &) { failed = true; };

    GetParam().play();
    const double lastEnded = clock.uptime();

    // The computer's audio carries on, with silence, once the last stream
    // has gone.
    const bool goesOn = waitUntil(
        [&] {
            for (const AudioFrame &frame : collector.frames()) {
                if (frame.track == Track::system && frame.timestamp > lastEnded + 0.3)
                    return true;
            }
            return false;
        },
        5000);
    EXPECT_TRUE(goesOn) << "no computer audio after the last stream ended";
    EXPECT_FALSE(failed);

    QElapsedTimer stopping;
    stopping.start();
    {
        const Watchdog stopWatch("stop()", std::chrono::seconds(10));
        QCoro::waitFor(service.stop());
    }
    EXPECT_LT(stopping.elapsed(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Patterns, StreamChurnTest,
                         testing::Values(ChurnCase { "sentencesInARow", sentencesInARow },
                                         ChurnCase { "blipsInARow", blipsInARow },
                                         ChurnCase { "killedWhileStarting", killedWhileStarting },
                                         ChurnCase { "endingAtOnce", endingAtOnce },
                                         ChurnCase { "twoAtOnce", twoAtOnce }),
                         [](const testing::TestParamInfo<ChurnCase> &info) {
                             return std::string(info.param.name);
                         });

// Each short stream gets a recording of its own; once the streams have
// ended none of those is left on the server, recording something else.
TEST(ShortStreamsTest, noRecordingOutlivesItsStream)
{
    PromptSink speakersPrompt(speakers);
    SystemClock clock;
    AudioCaptureService service(clock);
    ASSERT_TRUE(QCoro::waitFor(service.start({ Track::system }, wholeDisplay())));
    FrameCollector collector(service.pipeline().events());
    for (int i = 0; i < 20; ++i) {
        auto player = SignalPlayer::playSamples(speakers, blip(200 + 20 * i), 48000);
        player->finish(15000);
    }
    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_TRUE(waitUntil([self] { return ServerControl::recordingsOf(self) == 0; }, 3000))
        << ServerControl::recordingsOf(self) << " recordings left";
    QCoro::waitFor(service.stop());
}
