/*
 * Checks which transcript segment, if any, is picked for automatic help, and when. candidate()
 * combines time gates (length of the pause, spacing since the last claim, a limit on checks) with
 * a look at the latest remark, while claim() and dismiss() change the state it reads.
 * requestedCandidate() is static, so none of that state affects it. Test segments carry small
 * numbers in their ids, and results are compared as those numbers.
 */
#include "AutomaticHelpPolicy.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Puts n into the last twelve digits of the id, padded with zeros, so 7 ends in 000000000007 and
// chosen() can read it back. Use n from 1 up, as 0 stands for no segment.
TranscriptSegment segment(int n, Track track, qint64 startMS, qint64 endMS, bool final = true,
                          const char *text = "words")
{
    TranscriptSegment s;
    s.id = QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
    s.track = track;
    s.startMS = startMS;
    s.endMS = endMS;
    s.final = final;
    s.text = QString::fromUtf8(text);
    return s;
}

TranscriptSegment remote(int n, qint64 startMS, qint64 endMS, bool final = true,
                         const char *text = "Why this role?")
{
    return segment(n, Track::system, startMS, endMS, final, text);
}

TranscriptSegment mine(int n, qint64 startMS, qint64 endMS, bool final = true,
                       const char *text = "Because...")
{
    return segment(n, Track::microphone, startMS, endMS, final, text);
}

// The id number of the chosen segment, or 0 for none.
int chosen(const std::optional<TranscriptSegment> &segment)
{
    return segment ? segment->id.toString(QUuid::WithoutBraces).right(12).toInt() : 0;
}

} // namespace

TEST(AutomaticHelpPolicy, gatesOnTime)
{
    const QList<TranscriptSegment> question { remote(1, 0, 4000) };
    struct Case {
        const char *name;
        double now;
        double lastActivity;
        int expected;
    };
    // The pause is now minus lastActivity, and both limits, 1.8 and 20, belong to the allowed
    // range. With -infinity the pause becomes infinite and so too long. Ordered comparisons with
    // not-a-number are false, so a gate that only rejected values outside the range would let it
    // through.
    const std::vector<Case> cases {
        { "nothing heard yet", 100, -infinity, 0 },
        { "pause of exactly 1.8 s passes", 1.8, 0, 1 },
        { "pause of exactly 20 s passes", 20, 0, 1 },
        { "pause of 1.79 s is too short", 1.79, 0, 0 },
        { "pause of 20.01 s is too long", 20.01, 0, 0 },
        { "not-a-number now", notANumber, 0, 0 },
        { "not-a-number activity", 10, notANumber, 0 },
        { "activity in the future", 10, 12, 0 },
        { "infinite now", infinity, 0, 0 },
        { "activity at infinity", 10, infinity, 0 },
    };
    const AutomaticHelpPolicy policy;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosen(policy.candidate(question, c.now, c.lastActivity)), c.expected);
    }
}

TEST(AutomaticHelpPolicy, spacesAndLimitsChecks)
{
    AutomaticHelpPolicy policy;
    policy.claim(remote(1, 0, 4000), 100);
    // At 114.9 the pause is 4.9 s, well within the limits, so it is the 14.9 s since the claim
    // that holds segment 2 back.
    const QList<TranscriptSegment> next { remote(1, 0, 4000), remote(2, 5000, 9000) };
    EXPECT_EQ(chosen(policy.candidate(next, 114.9, 110)), 0) << "within 15 s of the claim";
    EXPECT_EQ(chosen(policy.candidate(next, 115, 110)), 2) << "15 s after the claim";
    EXPECT_EQ(chosen(policy.candidate(next, notANumber, 110)), 0) << "not-a-number spacing";

    for (int n = 2; n <= 10; ++n) {
        const QList<TranscriptSegment> segments { remote(n, 0, 4000) };
        ASSERT_EQ(chosen(policy.candidate(segments, 100.0 + 20 * n, 95.0 + 20 * n)), n);
        policy.claim(segments.first(), 100.0 + 20 * n);
    }
    EXPECT_EQ(policy.checks(), 10);
    const QList<TranscriptSegment> eleventh { remote(11, 0, 4000) };
    // The tenth claim was made at 300, so pause and spacing both pass at 1000 and the limit on
    // checks is what refuses.
    EXPECT_EQ(chosen(policy.candidate(eleventh, 1000, 995)), 0) << "eleventh check";
    EXPECT_EQ(chosen(AutomaticHelpPolicy::requestedCandidate(eleventh)), 11);
}

TEST(AutomaticHelpPolicy, candidateJudgesOnlyTheLatestRemark)
{
    struct Case {
        const char *name;
        QList<TranscriptSegment> segments;
        int expected;
    };
    // The latest segment is the one with the greatest end, then the later start, then the earlier
    // place in the list. Blank text is skipped, and a no-break space counts as blank. A microphone
    // remark answers a remote one if it ends no earlier, finished or not: 6000 against 6000
    // counts, 5999 does not.
    const std::vector<Case> cases {
        { "empty transcript", {}, 0 },
        { "finished unanswered remote remark", { mine(1, 0, 2000), remote(2, 3000, 6000) }, 2 },
        { "latest remote not final hides an older unanswered one",
          { remote(1, 0, 2000), remote(2, 3000, 6000, false) },
          0 },
        { "answer ending at the same millisecond counts",
          { remote(1, 0, 6000), mine(2, 5000, 6000, false) },
          0 },
        { "answer ending earlier does not count", { remote(1, 0, 6000), mine(2, 1000, 5999) }, 1 },
        { "latest microphone remark with a remote one before it",
          { remote(1, 0, 2000), mine(2, 3000, 6000) },
          0 },
        { "only the user transcribed: latest final microphone remark",
          { mine(1, 0, 2000), mine(2, 3000, 6000) },
          2 },
        { "blank latest segment is skipped",
          { remote(1, 0, 2000), mine(2, 3000, 6000, true, " \n\t\u00a0\r\n") },
          1 },
        { "equal ends: the later start is latest",
          { remote(1, 3000, 6000, false), remote(2, 4000, 6000) },
          2 },
        { "equal ends and starts: the first in the list",
          { remote(1, 3000, 6000), remote(2, 3000, 6000, false) },
          1 },
    };
    const AutomaticHelpPolicy policy;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A 5 s pause on a policy without claims passes the time gates, so each result rests on
        // the segments alone.
        EXPECT_EQ(chosen(policy.candidate(c.segments, 10, 5)), c.expected);
    }
}

TEST(AutomaticHelpPolicy, handledSegmentsComeBackOnlyWithANewRevision)
{
    AutomaticHelpPolicy policy;
    TranscriptSegment question = remote(1, 0, 4000);
    // Handling is tied to the revision, so a claimed segment can be offered again once its
    // revision rises. The calls below use 20 as now, more than 15 s after this claim, so spacing
    // does not affect them.
    policy.claim(question, 0);
    EXPECT_EQ(chosen(policy.candidate({ question }, 20, 10)), 0) << "same revision";
    question.revision = 2;
    EXPECT_EQ(chosen(policy.candidate({ question }, 20, 10)), 1) << "higher revision";

    policy.dismiss(question);
    EXPECT_EQ(chosen(policy.candidate({ question }, 20, 10)), 0) << "dismissed";
    EXPECT_EQ(policy.checks(), 1) << "dismissing is not a check";
    EXPECT_EQ(chosen(policy.candidate({ remote(2, 5000, 7000) }, 20, 10)), 2)
        << "dismissing keeps the spacing of the last claim";
}

TEST(AutomaticHelpPolicy, requestedCandidate)
{
    struct Case {
        const char *name;
        QList<TranscriptSegment> segments;
        int expected;
    };
    // Reach is measured from end to end: 1'000'000 - 100'000 ms is exactly 900 s and passes, one
    // millisecond more does not. A remote remark out of reach gives no result instead of falling
    // back to the microphone remark. On equal ends the list order decides, without the later-start
    // rule of candidate().
    const std::vector<Case> cases {
        { "empty transcript", {}, 0 },
        { "nothing final and non-blank",
          { remote(1, 0, 2000, false), mine(2, 0, 3000, true, "  ") },
          0 },
        { "latest remote preferred over a later microphone remark",
          { remote(1, 0, 2000), mine(2, 3000, 6000) },
          1 },
        { "unfinished remote remarks are passed over",
          { remote(1, 0, 2000), remote(2, 3000, 6000, false) },
          1 },
        { "only the user transcribed", { mine(1, 0, 2000), mine(2, 3000, 6000) }, 2 },
        { "remote remark exactly 900 s before the latest is in reach",
          { remote(1, 0, 100'000), mine(2, 200'000, 1'000'000) },
          1 },
        { "remote remark more than 900 s before the latest is out of reach",
          { remote(1, 0, 99'999), mine(2, 200'000, 1'000'000) },
          0 },
        { "equal ends: the first in the list", { remote(1, 0, 2000), remote(2, 500, 2000) }, 1 },
        { "handled segments are still chosen", { remote(1, 0, 2000) }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosen(AutomaticHelpPolicy::requestedCandidate(c.segments)), c.expected);
    }
}
