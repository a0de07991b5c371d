/*
 * Checks the audio frame, its JSON form and the buffer that holds recent frames. An append is
 * first validated, then compared with the last held frame, and after that the oldest frames are
 * dropped until the limits on bytes and time span are met. The tests tell apart frames dropped by
 * the limits, which are counted, and frames released by acknowledge or clear, which are not.
 */
#include "AudioBuffer.h"
#include "TestJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The default of 2 bytes is one 16-bit sample. At 24000 samples a second, one second takes 48000
// bytes, the figure that the sizes in the tests are built on.
AudioFrame frame(quint64 sequence, double timestamp, qsizetype bytes = 2, qint64 sampleRate = 24000)
{
    return AudioFrame(Track::microphone, sequence, timestamp, sampleRate,
                      QByteArray(bytes, '\x01'));
}

std::vector<quint64> sequences(const AudioBuffer &buffer)
{
    std::vector<quint64> result;
    for (const AudioFrame &f : buffer.frames())
        result.push_back(f.sequence);
    return result;
}

} // namespace

TEST(AudioFrame, defaultsTo24kHzAndMeasuresItsDuration)
{
    const AudioFrame f(Track::system, 3, 1.5, QByteArray(48000, '\0'));
    EXPECT_EQ(f.sampleRate, 24000);
    EXPECT_DOUBLE_EQ(f.duration(), 1.0);
    // 4800 bytes are 2400 samples, and 2400 / 16000 = 0.15 seconds.
    EXPECT_DOUBLE_EQ(frame(1, 0, 4800, 16000).duration(), 0.15);
}

TEST(AudioBuffer, appendValidatesThenOrders)
{
    struct Case {
        const char *name;
        AudioFrame incoming;
        std::optional<DomainError> error;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The buffer holds sequence 5 at 10.0 before each case.
    const std::vector<Case> cases {
        { "two bytes are accepted", frame(6, 10.0, 2), {} },
        { "exactly one second is accepted", frame(6, 10.0, 48000), {} },
        { "empty audio is invalid", frame(6, 10.0, 0), DomainError::invalidFrame },
        { "odd byte count is invalid", frame(6, 10.0, 3), DomainError::invalidFrame },
        { "more than one second is invalid", frame(6, 10.0, 48002), DomainError::invalidFrame },
        { "16 kHz is invalid", frame(6, 10.0, 2, 16000), DomainError::invalidFrame },
        { "not-a-number time is invalid", frame(6, nan), DomainError::invalidFrame },
        { "infinite time is invalid", frame(6, infinity), DomainError::invalidFrame },
        { "equal sequence is stale", frame(5, 10.0), DomainError::stale },
        { "lower sequence is stale", frame(4, 10.0), DomainError::stale },
        { "earlier time is stale", frame(6, 9.9), DomainError::stale },
        { "invalid and out of order reports invalid", frame(4, 10.0, 3),
          DomainError::invalidFrame },
        { "the track is not compared", AudioFrame(Track::system, 6, 10.0, QByteArray(2, 'x')), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AudioBuffer buffer;
        // A fresh buffer for each row keeps an accepted frame from becoming the one that the next
        // row is compared with.
        ASSERT_TRUE(buffer.append(frame(5, 10.0)).has_value());
        const auto result = buffer.append(c.incoming);
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.error);
            // A refused frame must leave the held one in place and, as checked below, not count as
            // dropped.
            EXPECT_EQ(sequences(buffer), std::vector<quint64> { 5 });
        } else {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(buffer.frames().last(), c.incoming);
        }
        EXPECT_EQ(buffer.dropped(), 0);
    }
}

TEST(AudioBuffer, invalidFrameIsRefusedEvenWhenBuiltForItsRate)
{
    // Building the buffer for 16 kHz does not widen what append accepts.
    AudioBuffer buffer(15, 16000);
    EXPECT_EQ(buffer.append(frame(1, 0, 2, 16000)), std::unexpected(DomainError::invalidFrame));
}

TEST(AudioBuffer, trimsTheOldestFramesBeyondItsLimits)
{
    struct Append {
        quint64 sequence;
        double timestamp;
        qsizetype bytes;
    };
    struct Case {
        const char *name;
        double maxSeconds;
        std::vector<Append> appends;
        std::vector<quint64> kept;
        qint64 dropped;
    };
    // Sixteen frames of one second come to 768000 bytes, over the 15 * 48000 = 720000 allowed.
    // Their timestamps span exactly 15 seconds, which is still within the limit, so it is the
    // bytes that push out the first frame.
    std::vector<Append> sixteenSeconds;
    for (quint64 i = 0; i < 16; ++i)
        sixteenSeconds.push_back({ i, double(i), 48000 });
    const std::vector<Case> cases {
        { "sixteenth full second exceeds the bytes",
          15,
          sixteenSeconds,
          { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
          1 },
        { "a span equal to the limit is kept",
          15,
          { { 1, 0, 2 }, { 2, 10, 2 }, { 3, 15, 2 } },
          { 1, 2, 3 },
          0 },
        { "a span beyond the limit drops the oldest",
          15,
          { { 1, 0, 2 }, { 2, 10, 2 }, { 3, 15, 2 }, { 4, 15.5, 2 } },
          { 2, 3, 4 },
          1 },
        { "a frame larger than the limit drops itself too",
          0.01,
          { { 1, 0, 2 }, { 2, 1, 960 } },
          {},
          2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AudioBuffer buffer(c.maxSeconds);
        // Each append succeeds even when trimming then removes the new frame. In the last row 0.01
        // seconds allow 480 bytes, so the frame of 960 goes as well and two are counted.
        for (const Append &a : c.appends)
            ASSERT_TRUE(buffer.append(frame(a.sequence, a.timestamp, a.bytes)).has_value());
        EXPECT_EQ(sequences(buffer), c.kept);
        EXPECT_EQ(buffer.dropped(), c.dropped);
    }
}

TEST(AudioBuffer, acknowledgeAndClearReleaseFramesWithoutCountingThem)
{
    // Half a second allows 24000 bytes. The first frame fills that, so the next 2 bytes push it
    // out and raise the count to 1. The timestamps are all 0, which leaves the span out of play.
    AudioBuffer buffer(0.5);
    ASSERT_TRUE(buffer.append(frame(1, 0, 24000)).has_value());
    ASSERT_TRUE(buffer.append(frame(5, 0, 2)).has_value());
    EXPECT_EQ(buffer.dropped(), 1);
    ASSERT_TRUE(buffer.append(frame(6, 0, 2)).has_value());
    ASSERT_TRUE(buffer.append(frame(8, 0, 2)).has_value());

    // No frame 7 is held; everything up to that number goes, here 5 and 6.
    buffer.acknowledge(7);
    EXPECT_EQ(sequences(buffer), std::vector<quint64> { 8 });
    EXPECT_EQ(buffer.dropped(), 1);

    // Released bytes no longer count against the limit.
    ASSERT_TRUE(buffer.append(frame(9, 0, 23996)).has_value());
    // Frame 8 and the new one make 23998 bytes. Had 5 and 6 still counted, the sum would be 24002
    // and frame 8 would have been dropped.
    EXPECT_EQ(sequences(buffer), (std::vector<quint64> { 8, 9 }));

    buffer.clear();
    EXPECT_TRUE(buffer.frames().isEmpty());
    EXPECT_EQ(buffer.dropped(), 1);
    // Sequence 2 at a negative time is older than anything seen before, so accepting it shows that
    // clear also forgets the order.
    EXPECT_TRUE(buffer.append(frame(2, -5.0)).has_value());
}

TEST(AudioBuffer, outOfRangeLimitsDoNotBreakTheBuffer)
{
    // Without an upper limit, neither two full seconds of audio nor a gap of 1e300 seconds drops a
    // frame.
    AudioBuffer unbounded(std::numeric_limits<double>::infinity());
    ASSERT_TRUE(unbounded.append(frame(1, 0, 48000)).has_value());
    ASSERT_TRUE(unbounded.append(frame(2, 1e300, 48000)).has_value());
    EXPECT_EQ(unbounded.frames().size(), 2);

    // A limit that is not a number acts like zero: the append succeeds, but the frame is dropped
    // and counted at once.
    AudioBuffer holdsNothing(std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(holdsNothing.append(frame(1, 0)).has_value());
    EXPECT_TRUE(holdsNothing.frames().isEmpty());
    EXPECT_EQ(holdsNothing.dropped(), 1);
}

TEST(AudioFrameJson, roundTripsAndRejectsMalformedFrames)
{
    // The sequence is the largest signed 64-bit integer. A double cannot hold it exactly, so it
    // would come back changed if it passed through one.
    const AudioFrame original(Track::system, 9223372036854775807ULL, 12.25,
                              QByteArray("\x01\x00\xff\x7f", 4));
    const auto read = AudioFrame::fromJson(original.toJson());
    ASSERT_TRUE(read.has_value()) << qPrintable(read.error().message());
    EXPECT_EQ(*read, original);
    EXPECT_EQ(original.toJson().value(QStringLiteral("pcm")).toString(),
              QStringLiteral("AQD/fw=="));

    struct Case {
        const char *name;
        const char *key;
        // An empty optional removes the key, which is a different case from a key that holds JSON
        // null.
        std::optional<QJsonValue> value;
    };
    const std::vector<Case> cases {
        { "missing track", "track", std::nullopt },
        { "sequence above what JSON holds", "sequence", jsonValue("18446744073709551615") },
        { "negative sequence", "sequence", -1 },
        { "time as text", "timestamp", QStringLiteral("12.25") },
        { "fractional sample rate", "sampleRate", 24000.5 },
        { "audio that is not base64", "pcm", QStringLiteral("AQD/fw=!") },
        { "audio as an array", "pcm", QJsonArray { 1, 2 } },
        { "null audio", "pcm", QJsonValue::Null },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a valid object and spoils one field, so the reported path can point to that
        // key alone.
        QJsonObject object = original.toJson();
        const QString key = QString::fromLatin1(c.key);
        if (c.value)
            object.insert(key, *c.value);
        else
            object.remove(key);
        const auto frame = AudioFrame::fromJson(object);
        ASSERT_FALSE(frame.has_value());
        EXPECT_EQ(frame.error().path, key);
    }
}
