/*
 * Builds a practice record from two final segments, one on each track, and notes whose single
 * point cites the second. The transcript is filled first, because the notes take both the cited
 * identifier and the revision from it.
 */
#include "ExampleSession.h"

namespace {

TranscriptSegment exampleSegment(Track track, qint64 startMS, qint64 endMS, const QString &text)
{
    TranscriptSegment segment;
    segment.track = track;
    segment.startMS = startMS;
    segment.endMS = endMS;
    segment.revision = 1;
    segment.text = text;
    segment.final = true;
    return segment;
}

} // namespace

SessionRecord ExampleSession::record(const QDateTime &now)
{
    SessionRecord record(QStringLiteral("Product designer \u00b7 Practice"),
                         QStringLiteral("practice"), now, true);
    // These values always merge; a refusal would only leave that segment out,
    // which the notes below allow for.
    (void)record.transcript.merge(exampleSegment(
        Track::system, 0, 4200,
        QStringLiteral("Tell me about a time you worked through a difficult design decision.")));
    (void)record.transcript.merge(exampleSegment(
        Track::microphone, 5000, 14000,
        QStringLiteral("في مشروع الجامعة، اختبرنا نموذجين. I asked five classmates to try both "
                       "prototypes and used their feedback to simplify navigation.")));
    record.duration = 15;

    GroundedItem point;
    point.text = QStringLiteral("Used feedback from five classmates to simplify navigation.");
    const QList<TranscriptSegment> finals = record.transcript.finals();
    // Index 1 is the answer only when both segments merged. With fewer, the point keeps no source,
    // and InterviewNotes::validate would refuse such an item with invalidReference.
    if (finals.size() > 1)
        point.sourceIDs = { finals.at(1).id };

    InterviewNotes notes;
    notes.summary = QStringLiteral("Example interview: the candidate described a university "
                                   "design project and testing two prototypes.");
    notes.points = { point };
    // Read after the last merge, so the notes carry the revision of the finished transcript.
    notes.transcriptRevision = record.transcript.revision();
    notes.promptVersion = QStringLiteral("example-1");
    record.notes = notes;
    return record;
}
