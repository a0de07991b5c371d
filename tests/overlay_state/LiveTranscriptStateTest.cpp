/*
 * Checks what liveTranscriptState makes of a LiveTranscriptInput: the rows, the empty text, the
 * two meters, the state word and the revision. The helpers build segments whose ids and words
 * follow from a number, so a test can name an expected row by building the same segment again.
 * Transcripts are handed over by pointer and stay owned by the test, which must keep them alive
 * while the input is in use.
 */
#include "overlay/transcript/LiveTranscriptState.h"

#include "EventLoopWaits.h"
#include "OverlayTranslations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Number 16 gives an id ending in 000000000016, a start at 16000 ms and an end at 16900 ms. Rising
// numbers therefore give distinct ids and times that rise without overlapping.
TranscriptSegment segment(int number, bool final = true, Track track = Track::microphone)
{
    TranscriptSegment s;
    s.id = QUuid::fromString(
        QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 10, QLatin1Char('0')));
    s.track = track;
    s.startMS = number * 1000;
    s.endMS = s.startMS + 900;
    s.text = QStringLiteral("words %1").arg(number);
    s.final = final;
    return s;
}

// Holds final microphone segments 1 to count and passes count on as the revision, so 45 segments
// come with revision 45.
Transcript transcriptOf(int count)
{
    QList<TranscriptSegment> segments;
    for (int i = 1; i <= count; ++i)
        segments.append(segment(i));
    return Transcript(segments, count);
}

TEST(LiveTranscriptState, WithoutARecordShowsTheEmptyTextAndBothMeters)
{
    // The input has no transcript, so the texts, both meters and a revision that tests false must
    // come from defaults.
    const LiveTranscriptState state = liveTranscriptState({}, english);
    EXPECT_TRUE(state.rows.isEmpty());
    EXPECT_EQ(state.emptyText, QStringLiteral("Your words will appear here as you speak."));
    EXPECT_EQ(state.meters[0].accessibleName, QStringLiteral("Microphone level"));
    EXPECT_EQ(state.meters[1].accessibleName, QStringLiteral("Computer audio level"));
    EXPECT_EQ(state.meters[1].level, 0.0);
    EXPECT_EQ(state.stateWord, QStringLiteral("Listening"));
    EXPECT_FALSE(state.revision);
}

TEST(LiveTranscriptState, ShowsTheLastThirtyInStoredOrder)
{
    Transcript transcript = transcriptOf(45);
    LiveTranscriptInput input;
    input.transcript = &transcript;
    const LiveTranscriptState state = liveTranscriptState(input, english);
    // Of 45 segments the last 30 are numbers 16 to 45, both ends included, with the oldest first.
    ASSERT_EQ(state.rows.size(), 30);
    EXPECT_EQ(state.rows.front().id, segment(16).id);
    EXPECT_EQ(state.rows.back().id, segment(45).id);
    EXPECT_EQ(state.revision, 45);

    // The input points at this same transcript, so the next call sees the merged segment without a
    // new input. The window moves by one, from 16–45 to 17–46.
    ASSERT_TRUE(transcript.merge(segment(46)));
    const LiveTranscriptState next = liveTranscriptState(input, english);
    EXPECT_EQ(next.rows.front().id, segment(17).id);
    EXPECT_EQ(next.rows.back().id, segment(46).id);
    EXPECT_NE(next.revision, state.revision) << "a new final segment scrolls";
}

TEST(LiveTranscriptState, RowTexts)
{
    // One segment for each difference: this one is unfinished and from the system track, the next
    // is final, from the microphone and corrected.
    TranscriptSegment partial = segment(1, false, Track::system);
    TranscriptSegment corrected = segment(2);
    corrected.correctedText = QStringLiteral("fixed words");
    const Transcript transcript({ partial, corrected }, 1);
    LiveTranscriptInput input;
    input.transcript = &transcript;

    const LiveTranscriptState en = liveTranscriptState(input, english);
    // The unfinished segment gets a space and an ellipsis after its words, while the corrected
    // text replaces \"words 2\" altogether. Whole rows are compared, so ids and order count too.
    const QList<LiveTranscriptRow> expected {
        { partial.id, QStringLiteral("Meeting"), QStringLiteral("words 1 …"), false },
        { corrected.id, QStringLiteral("You"), QStringLiteral("fixed words"), true },
    };
    EXPECT_EQ(en.rows, expected);
    const LiveTranscriptState ar = liveTranscriptState(input, arabic);
    EXPECT_EQ(ar.rows.front().speaker, QStringLiteral("الاجتماع"));
    EXPECT_EQ(ar.rows.front().text, QStringLiteral("words 1 …"))
        << "the marker still follows the text";
}

TEST(LiveTranscriptState, StateWordFirstMatchWins)
{
    struct Row {
        SessionPhase phase;
        bool automaticHelp;
        QString word;
    };
    // The paused row has automatic help on as well, which proves that the phase is asked before
    // the help. Without either, the word falls back to Listening, even while starting.
    for (const Row &row :
         { Row { SessionPhase::paused, true, QStringLiteral("Paused") },
           Row { SessionPhase::listening, true, QStringLiteral("Automatic answers on") },
           Row { SessionPhase::starting, false, QStringLiteral("Listening") } }) {
        LiveTranscriptInput input;
        input.phase = row.phase;
        input.automaticHelp = row.automaticHelp;
        EXPECT_EQ(liveTranscriptState(input, english).stateWord, row.word)
            << toString(row.phase).toStdString();
    }
}

TEST(LiveTranscriptState, MeterValuesFromStoredDataStayInRange)
{
    struct Row {
        double value;
        double level;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values are clamped to 0 to 1, but NaN and both infinities become 0. So 1e308 gives 1
    // while infinity gives 0, and a clamp alone would wrongly turn infinity into 1.
    for (const Row &row : { Row { 0.4, 0.4 }, Row { std::nan(""), 0 }, Row { inf, 0 },
                            Row { -inf, 0 }, Row { 1.7, 1 }, Row { -0.2, 0 }, Row { 1e308, 1 } }) {
        LiveTranscriptInput input;
        input.meters = { { Track::microphone, row.value } };
        const LiveTranscriptState state = liveTranscriptState(input, english);
        EXPECT_EQ(state.meters[0].level, row.level) << row.value;
        EXPECT_EQ(state.meters[1].level, 0.0) << "a missing entry is 0";
    }
}

} // namespace
