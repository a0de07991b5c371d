#include "FrameCollector.h"
#include "OwnPlayback.h"
#include "PromptSink.h"
#include "ServerControl.h"
#include "SignalAnalysis.h"
#include "SignalPlayer.h"
#include "SoundServer.h"
#include "StreamWitness.h"

#include "capture/audio/AudioCaptureService.h"

#include "async/SystemClock.h"

#include "AudioSourceFailure.h"
#include "PulseAudioError.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <span>
#include <vector>

using namespace SignalAnalysis;

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");
constexpr double toneA = 440;
constexpr double toneB = 1250;
constexpr double ownTone = 2000;
constexpr double playedLevel = 0.3;
// A tone counts as captured above this level, as absent below the other.
constexpr double heard = 0.15;
constexpr double silent = 0.01;
// Clearly there, though perhaps not throughout.
constexpr double present = 0.02;

ShareableApplication applicationOf(qint64 process)
{
    return { process, QStringLiteral("Player"), QStringLiteral("pacat"), QStringLiteral("Pacat") };
}

ContentFilter wholeDisplay()
{
    return { ContentFilter::DisplayWithout {
        {}, { applicationOf(QCoreApplication::applicationPid()) } } };
}

ContentFilter applicationOnly(qint64 process)
{
    return { ContentFilter::ApplicationOnly { {}, applicationOf(process) } };
}

ContentFilter windowOf(qint64 process)
{
    ShareableWindow window;
    window.windowID = 7;
    window.title = QStringLiteral("Call");
    window.owningApplication = applicationOf(process);
    return { ContentFilter::Window { window } };
}

std::unique_ptr<SignalPlayer> play(double frequency, double seconds, const QString &sink = speakers)
{
    return SignalPlayer::playSamples(sink, sine(frequency, playedLevel, seconds, 48000), 48000);
}

bool waitForPlayback(qint64 process)
{
    return waitUntil([process] { return ServerControl::playbackOf(process).has_value(); });
}

// How much of each 20 ms stretch holds the tone.
std::vector<double> levelsOver(const std::vector<qint16> &samples, double frequency)
{
    std::vector<double> levels;
    for (std::size_t at = 0; at + 480 <= samples.size(); at += 480)
        levels.push_back(toneLevel(std::span(samples).subspan(at, 480), frequency, 24000));
    return levels;
}

// The 20 ms stretches in which the tone was not heard.
std::vector<std::size_t> quietStretches(const std::vector<double> &levels)
{
    std::vector<std::size_t> quiet;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] <= heard)
            quiet.push_back(i);
    }
    return quiet;
}

// Seconds during which the tone was heard.
double heardFor(const std::vector<qint16> &samples, double frequency)
{
    const auto levels = levelsOver(samples, frequency);
    return 0.02 * double(std::ranges::count_if(levels, [](double level) { return level > heard; }));
}

class ProgramAudioTest : public testing::Test {
protected:
    void TearDown() override { QCoro::waitFor(service.stop()); }

    PromptSink speakersPrompt { speakers };

    // Captures the computer's audio through the filter while `during` runs,
    // and returns the samples of the track. `during` may watch the track.
    std::vector<qint16> capture(const ContentFilter &filter,
                                const std::function<void(FrameCollector &)> &during)
    {
        std::vector<qint16> samples;
        [&] {
            ASSERT_TRUE(QCoro::waitFor(service.start({ Track::system }, filter)));
            FrameCollector collector(service.pipeline().events());
            during(collector);
            QCoro::waitFor(service.stop());
            const auto frames = collector.frames();
            for (std::size_t i = 1; i < frames.size(); ++i)
                ASSERT_EQ(frames[i].sequence, frames[i - 1].sequence + 1);
            samples = samplesOf(frames);
        }();
        return samples;
    }

    SystemClock clock;
    AudioCaptureService service { clock };
};

struct FilterCase {
    const char *name;
    std::function<ContentFilter(qint64 a, qint64 b)> filter;
    bool hearsA;
    bool hearsB;
};

class FilterTest : public ProgramAudioTest, public testing::WithParamInterface<FilterCase> { };

} // namespace

TEST_P(FilterTest, theTrackHoldsTheChosenProgramsAndNeverThisApp)
{
    auto a = play(toneA, 5);
    auto b = play(toneB, 5);
    OwnPlayback own(ownTone, playedLevel);
    ASSERT_TRUE(own.playing());
    ASSERT_TRUE(waitForPlayback(a->processID()));
    ASSERT_TRUE(waitForPlayback(b->processID()));

    const auto samples = capture(GetParam().filter(a->processID(), b->processID()),
                                 [](FrameCollector &) { QThread::msleep(2500); });
    ASSERT_GT(samples.size(), 24000u * 2);
    // The last second, well past the players' start.
    const std::span middle = std::span(samples).last(24000 + 2400).first(24000);
    const double levelA = toneLevel(middle, toneA, 24000);
    const double levelB = toneLevel(middle, toneB, 24000);
    // Which programs are heard; how evenly is a matter of the next cases.
    if (GetParam().hearsA)
        EXPECT_GT(levelA, present);
    else
        EXPECT_LT(levelA, silent);
    if (GetParam().hearsB)
        EXPECT_GT(levelB, present);
    else
        EXPECT_LT(levelB, silent);
    EXPECT_LT(toneLevel(middle, ownTone, 24000), silent);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramAudioHeard, FilterTest,
    testing::Values(FilterCase { "anApplicationIsHeardAlone",
                                 [](qint64 a, qint64) { return applicationOnly(a); }, true, false },
                    FilterCase { "aWindowIsHeardAsTheProgramThatOwnsIt",
                                 [](qint64, qint64 b) { return windowOf(b); }, false, true },
                    FilterCase { "aDisplayHearsEveryProgram",
                                 [](qint64, qint64) { return wholeDisplay(); }, true, true }),
    [](const testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ProgramAudio, FilterTest,
    testing::Values(FilterCase { "thisAppChosenAsTheApplicationIsStillNeverHeard",
                                 [](qint64, qint64) {
                                     return applicationOnly(QCoreApplication::applicationPid());
                                 },
                                 false, false },
                    FilterCase { "aWindowWithoutAKnownOwnerHearsNothing",
                                 [](qint64, qint64) {
                                     ShareableWindow window;
                                     window.windowID = 9;
                                     return ContentFilter { ContentFilter::Window { window } };
                                 },
                                 false, false }),
    [](const testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

// Programs that play through PipeWire's own interface, as ALSA programs do
// on PipeWire too, name their process on their client, not on the stream.
TEST_F(ProgramAudioTest, aProgramPlayingThroughPipeWireItselfIsHeardWhenChosen)
{
    if (sound_server::kind() != sound_server::Kind::pipeWire)
        GTEST_SKIP() << "only PipeWire has programs of its own interface";
    auto native
        = SignalPlayer::playThroughPipeWire(speakers, sine(toneA, playedLevel, 6, 48000), 48000);
    ASSERT_TRUE(waitForPlayback(native->processID()));
    const auto samples = capture(applicationOnly(native->processID()),
                                 [](FrameCollector &) { QThread::msleep(2500); });
    native->end();
    EXPECT_GT(heardFor(samples, toneA), 1.5);
}

// A tone played from the moment capture reports started is there but for
// the moment it takes to pick the new stream up, and to its end.
TEST_F(ProgramAudioTest, aStreamStartedDuringCaptureIsPickedUpAtOnce)
{
    const auto samples = capture(wholeDisplay(), [](FrameCollector &collector) {
        auto late = play(toneA, 1.0);
        ASSERT_TRUE(late->finish());
        ASSERT_TRUE(waitForSilenceAfterSound(collector));
    });
    const double pickedUp = 1.0 - sound_server::recordingAttachSeconds();
    EXPECT_GT(heardFor(samples, toneA), pickedUp);
    // A sound server held up under load plays a pause into the tone, which
    // any recording of it holds: the tone itself is measured, pauses of 10 ms
    // or more left out.
    const double sound = double(withoutPauses(audiblePart(samples), 240).size()) / 24000;
    EXPECT_GE(sound, pickedUp);
    EXPECT_LE(sound, 1.01);
}

TEST_F(ProgramAudioTest, aStreamMovedToAnotherSinkIsStillCaptured)
{
    const QString module = sound_server::loadNullSink(QStringLiteral("tesrano_headphones"));
    ASSERT_FALSE(module.isEmpty());
    PromptSink headphonesPrompt(QStringLiteral("tesrano_headphones"));

    auto a = play(toneA, 5);
    ASSERT_TRUE(waitForPlayback(a->processID()));
    const auto samples = capture(applicationOnly(a->processID()), [&](FrameCollector &) {
        QThread::msleep(1500);
        ASSERT_TRUE(
            sound_server::pactl({ QStringLiteral("move-sink-input"),
                                  QString::number(*ServerControl::playbackOf(a->processID())),
                                  QStringLiteral("tesrano_headphones") }));
        QThread::msleep(1200);
    });
    a->end();
    sound_server::pactl({ QStringLiteral("unload-module"), module });

    // Heard on the second sink: the last second holds the tone throughout,
    // the move itself costing a moment at most.
    const auto levels = levelsOver(samples, toneA);
    ASSERT_GT(levels.size(), 90u);
    const std::vector<double> afterMove(levels.end() - 50, levels.end() - 2);
    EXPECT_TRUE(std::ranges::all_of(afterMove, [](double level) { return level > heard; }))
        << "quiet in the last second at " << testing::PrintToString(quietStretches(afterMove))
        << " of " << afterMove.size() << " stretches; quiet in the whole track at "
        << testing::PrintToString(quietStretches(levels)) << " of " << levels.size();
    EXPECT_GT(heardFor(samples, toneA), 1.5);
}

TEST_F(ProgramAudioTest, oneStreamEndingLeavesTheOtherUninterrupted)
{
    std::unique_ptr<SignalPlayer> a;
    std::unique_ptr<StreamWitness> witness;
    const auto samples = capture(wholeDisplay(), [&](FrameCollector &collector) {
        a = play(toneA, 5);
        ASSERT_TRUE(waitForPlayback(a->processID()));
        witness = std::make_unique<StreamWitness>(
            QStringLiteral("tesrano_speakers"), *ServerControl::playbackOf(a->processID()), 24000);
        auto b = play(toneB, 5);
        // Both are in the track, however long their players took to start.
        ASSERT_TRUE(waitForTrack(collector, [](const std::vector<qint16> &track) {
            return heardFor(track, toneA) > 0.3 && heardFor(track, toneB) > 0.3;
        }));
        const std::size_t atEnd = samplesOf(collector.frames()).size();
        b->end();
        ASSERT_TRUE(waitForTrack(collector, [atEnd](const std::vector<qint16> &track) {
            return track.size() >= atEnd + 24000;
        }));
    });
    ASSERT_TRUE(witness);
    const auto sounded = levelsOver(witness->finish(), toneA);
    a->end();

    const auto levelsA = levelsOver(samples, toneA);
    const auto levelsB = levelsOver(samples, toneB);
    // A is there in every 20 ms from its start to the end, across B's
    // ending; B was there with it and is gone at the end. A sound server held
    // up under load, as B's player starts, plays pauses into A itself, which
    // A's own recording beside the app holds too: the track may be quiet
    // where A was, never more often.
    const auto start = std::ranges::find_if(levelsA, [](double level) { return level > heard; });
    ASSERT_NE(start, levelsA.end());
    const std::vector<double> rest(start, levelsA.end() - 2);
    EXPECT_GT(rest.size(), 60u);
    const auto soundedStart
        = std::ranges::find_if(sounded, [](double level) { return level > heard; });
    ASSERT_NE(soundedStart, sounded.end());
    const std::vector<double> soundedRest(soundedStart, sounded.end() - 2);
    EXPECT_LE(quietStretches(rest).size(), quietStretches(soundedRest).size())
        << "quiet in the track at " << testing::PrintToString(quietStretches(rest))
        << ", where A sounded quiet at " << testing::PrintToString(quietStretches(soundedRest));
    EXPECT_GT(heardFor(samples, toneB), 0.3);
    EXPECT_LT(levelsB[levelsB.size() - 5], silent);
}

// A sink that stops (suspended) while a program on another sink plays on:
// the stopped program's recording delivers nothing while the other's does,
// and that is told rather than the program going missing unnoticed; once
// the sink is back, the restart the recovery makes records it again.
TEST_F(ProgramAudioTest, aSinkThatStopsBesideOneThatPlaysIsToldAndRecordedOnceBack)
{
    const QString module = sound_server::loadNullSink(QStringLiteral("tesrano_headphones"));
    ASSERT_FALSE(module.isEmpty());
    [&] {
        PromptSink headphonesPrompt(QStringLiteral("tesrano_headphones"));
        auto a = play(toneA, 40);
        auto b = play(toneB, 40, QStringLiteral("tesrano_headphones"));
        ASSERT_TRUE(waitForPlayback(a->processID()));
        ASSERT_TRUE(waitForPlayback(b->processID()));
        std::vector<AudioSourceFailure> reported;
        service.onFailure
            = [&reported](AudioSourceFailure failure) { reported.push_back(failure); };
        ASSERT_TRUE(QCoro::waitFor(service.start({ Track::system }, wholeDisplay())));
        FrameCollector collector(service.pipeline().events());
        ASSERT_TRUE(waitForTrack(collector, [](const std::vector<qint16> &track) {
            return heardFor(track, toneA) > 0.5 && heardFor(track, toneB) > 0.5;
        }));

        ASSERT_TRUE(
            sound_server::pactl({ QStringLiteral("suspend-sink"), speakers, QStringLiteral("1") }));
        const std::size_t atSuspend = samplesOf(collector.frames()).size();
        const bool told = waitUntil([&] { return !reported.empty(); }, 6000);
        sound_server::pactl({ QStringLiteral("suspend-sink"), speakers, QStringLiteral("0") });
        const std::vector<qint16> whileSuspended = samplesOf(collector.frames());
        if (!told) {
            // A server that keeps a sink in use running never stopped it:
            // then its program was never missing.
            const auto since = std::span(whileSuspended).subspan(atSuspend);
            ASSERT_GT(since.size(), 24000u * 5);
            EXPECT_GT(heardFor(std::vector<qint16>(since.begin(), since.end()), toneA), 4.5);
            a->end();
            b->end();
            return;
        }
        const AudioSourceFailure stalled { PulseAudioError::domain, PulseAudioError::timeout };
        EXPECT_EQ(reported, std::vector { stalled });
        EXPECT_TRUE(stalled.permitsRetry());

        ASSERT_TRUE(QCoro::waitFor(service.restartComputerAudio(wholeDisplay())));
        const std::size_t atRestart = samplesOf(collector.frames()).size();
        EXPECT_TRUE(waitForTrack(collector, [atRestart](const std::vector<qint16> &track) {
            const std::vector<qint16> since(track.begin() + std::ptrdiff_t(atRestart), track.end());
            return heardFor(since, toneA) > 1.0 && heardFor(since, toneB) > 1.0;
        }));
        a->end();
        b->end();
    }();
    sound_server::pactl({ QStringLiteral("unload-module"), module });
}
