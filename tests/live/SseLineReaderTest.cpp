/*
 * Checks how SseLineReader cuts a byte stream into lines and when it refuses an overlong one.
 * readAll plays the network: it appends packets, drains the finished lines after each, then calls
 * finish and drains once more for a last line without a break. The parameterised tests send the
 * same bytes in different packets and expect the same outcome, since a network may split a stream
 * anywhere.
 */
#include "backend/SseLineReader.h"
#include "CaseName.h"
#include "TestRows.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ::PrintTo;

struct ReadResult {
    QList<QByteArray> lines;
    // Set when the reader refused a line; lines holds what came out before that.
    bool tooLong = false;
};

// Feeds `packets` one after another as a network reply would and collects
// every line, the last unterminated one included.
ReadResult readAll(const std::vector<QByteArray> &packets, qsizetype limit)
{
    SseLineReader reader(limit);
    ReadResult result;
    auto drain = [&] {
        for (;;) {
            // Three outcomes: no outer value means the line is too long, an empty inner value
            // means no further line is ready yet, and otherwise there is a line, which may be
            // blank.
            const auto next = reader.next();
            if (!next) {
                result.tooLong = true;
                return false;
            }
            if (!*next)
                return true;
            result.lines.append((*next)->toByteArray());
        }
    };
    for (const QByteArray &packet : packets) {
        reader.append(packet);
        if (!drain())
            return result;
    }
    // Without this call a tail such as "data: tail" would stay in the reader, waiting for its line
    // break.
    reader.finish();
    drain();
    return result;
}

// The hardest split: a carriage return and its line feed, or the bytes of one letter, arrive
// apart. An empty stream gives no packets at all.
std::vector<QByteArray> bytewise(const QByteArray &stream)
{
    std::vector<QByteArray> packets;
    for (const char byte : stream)
        packets.emplace_back(1, byte);
    return packets;
}

struct LineCase {
    const char *name;
    QByteArray stream;
    QList<QByteArray> lines;
};

class SseLineSplitting : public ::testing::TestWithParam<LineCase> { };

TEST_P(SseLineSplitting, sameLinesHoweverThePacketsFall)
{
    const LineCase &test = GetParam();
    EXPECT_EQ(readAll({ test.stream }, 1000).lines, test.lines) << "one packet";
    EXPECT_EQ(readAll(bytewise(test.stream), 1000).lines, test.lines) << "one byte per packet";
    // Both ends are included, so the first and last rounds also append an empty packet. A cut
    // between a carriage return and its line feed must not add a blank line.
    for (qsizetype cut = 0; cut <= test.stream.size(); ++cut) {
        const auto read = readAll({ test.stream.left(cut), test.stream.mid(cut) }, 1000);
        EXPECT_EQ(read.lines, test.lines) << "split at byte " << cut;
    }
}

const QByteArray arabic
    = QByteArrayLiteral("\xd8\xb3\xd8\xa4\xd8\xa7\xd9\x84"); // "سؤال", two bytes per letter
const QByteArray emoji = QByteArrayLiteral("\xf0\x9f\x99\x82");

// In "a\r\r\nb" the first carriage return ends "a", the following pair ends a blank line, and "b"
// comes out after finish.
INSTANTIATE_TEST_SUITE_P(
    LineEndings, SseLineSplitting,
    ::testing::Values(
        LineCase { "line_feed_ends_lines", "data: a\ndata: b\n", { "data: a", "data: b" } },
        LineCase { "carriage_return_line_feed_is_one_break",
                   "data: a\r\ndata: b\r\n",
                   { "data: a", "data: b" } },
        LineCase {
            "lone_carriage_return_ends_a_line", "data: a\rdata: b\r", { "data: a", "data: b" } },
        LineCase { "blank_lines_between_events_are_lines",
                   "data: a\n\ndata: b\r\n\r\n",
                   { "data: a", "", "data: b", "" } },
        LineCase { "carriage_return_then_blank_line", "a\r\r\nb", { "a", "", "b" } },
        LineCase { "mixed_endings", "a\nb\r\nc\rd", { "a", "b", "c", "d" } },
        LineCase {
            "unterminated_last_line_is_kept", "data: a\ndata: tail", { "data: a", "data: tail" } },
        LineCase { "empty_stream_has_no_line", "", {} },
        LineCase { "multibyte_characters_stay_whole",
                   "data: " + arabic + "\ndata: " + emoji + "\n",
                   { "data: " + arabic, "data: " + emoji } }),
    CaseName());

struct LimitCase {
    const char *name;
    qsizetype lineBytes;
    QByteArray ending;
    bool tooLong;
};

class SseLineLimit : public ::testing::TestWithParam<LimitCase> { };

TEST_P(SseLineLimit, linesBeyondTheLimitFailWhereverTheyArePacketed)
{
    const LimitCase &test = GetParam();
    const qsizetype limit = 64;
    // With an empty ending, the 65 bytes run on into "next" and form one line of 69.
    const QByteArray stream = QByteArray(test.lineBytes, 'x') + test.ending + "next\n";
    for (const auto &packets : { std::vector<QByteArray> { stream }, bytewise(stream) }) {
        const auto read = readAll(packets, limit);
        EXPECT_EQ(read.tooLong, test.tooLong);
        // After a refusal the lines are left unchecked, as reading stopped there.
        if (!test.tooLong) {
            EXPECT_EQ(read.lines, (QList<QByteArray> { QByteArray(test.lineBytes, 'x'), "next" }));
        }
    }
}

// 64 bytes pass with either line ending, so the break itself is not counted; 65 fail.
INSTANTIATE_TEST_SUITE_P(
    Limits, SseLineLimit,
    ::testing::Values(LimitCase { "line_at_the_limit_is_read", 64, "\n", false },
                      LimitCase { "line_one_byte_over_fails", 65, "\n", true },
                      LimitCase { "line_break_bytes_do_not_count", 64, "\r\n", false },
                      LimitCase { "overlong_line_running_into_the_next_fails", 65, "", true }),
    CaseName());

TEST(SseLineReader, overlongLineFailsWithoutWaitingForItsEnd)
{
    SseLineReader reader(8);
    // Nine bytes against a limit of eight, with neither a line break nor finish: the refusal must
    // come while the line is still arriving, so an endless line cannot pile up.
    reader.append("123456789");
    EXPECT_FALSE(reader.next().has_value());
}

} // namespace
