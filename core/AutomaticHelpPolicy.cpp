/*
 * Decides which transcript segment deserves an automatic answer check. `candidate` applies the
 * time gates, finds the latest remark and rejects it if it was handled, but records nothing, so it
 * can return the same segment until `claim` or `dismiss` is called. Manual requests use a separate
 * static search that touches none of this state.
 */
#include "AutomaticHelpPolicy.h"

#include "UuidText.h"

#include <algorithm>

namespace {

constexpr qint64 maximumChecks = 10;
constexpr double spacing = 15;
constexpr double minimumPause = 1.8;
constexpr double maximumPause = 20;
// A manual request reaches back at most this far before the latest remark.
constexpr qint64 requestReachMS = 900'000;

// The revision is part of the key, so a segment whose text was revised counts as new.
QString keyOf(const TranscriptSegment &segment)
{
    return uuidText(segment.id) + u':' + QString::number(segment.revision);
}

// Blank is only whitespace and line breaks.
bool isBlank(const TranscriptSegment &segment)
{
    return segment.displayText().trimmed().isEmpty();
}

} // namespace

std::optional<TranscriptSegment>
AutomaticHelpPolicy::candidate(const QList<TranscriptSegment> &segments, double now,
                               double lastActivity) const
{
    // Written so that a difference that is not a number fails its gate.
    const double sinceCheck = now - m_lastCheck;
    // With no activity yet this is infinite and fails the upper limit, whereas an infinite
    // `sinceCheck` passes, so the first check need not wait.
    const double sinceActivity = now - lastActivity;
    if (!(m_checks < maximumChecks) || !(sinceCheck >= spacing) || !(sinceActivity >= minimumPause)
        || !(sinceActivity <= maximumPause))
        return std::nullopt;

    // The pointers refer into `segments`, which stays unchanged during the call.
    QList<const TranscriptSegment *> usable;
    for (const TranscriptSegment &segment : segments) {
        if (!isBlank(segment))
            usable.append(&segment);
    }

    const TranscriptSegment *latest = nullptr;
    for (const TranscriptSegment *segment : usable) {
        if (!latest || segment->endMS > latest->endMS
            || (segment->endMS == latest->endMS && segment->startMS > latest->startMS))
            latest = segment;
    }
    // An unfinished latest remark ends the search; falling back to an older one would answer while
    // someone is still speaking.
    if (!latest || !latest->final)
        return std::nullopt;

    const auto anyOf = [&usable](auto predicate) {
        return std::ranges::any_of(usable,
                                   [&](const TranscriptSegment *s) { return predicate(*s); });
    };
    if (latest->track == Track::microphone) {
        // Only a session where the other side is never transcribed judges the
        // user's own words.
        if (anyOf([](const TranscriptSegment &s) { return s.track == Track::system; }))
            return std::nullopt;
    } else if (anyOf([latest](const TranscriptSegment &s) {
                   // `latest` already has the greatest end, so this catches a user segment that
                   // ends at the same millisecond but started no later.
                   return s.track == Track::microphone && s.endMS >= latest->endMS;
               })) {
        return std::nullopt;
    }

    // Only the latest remark is considered: once it is handled, older unhandled ones are not
    // offered.
    if (m_handled.contains(keyOf(*latest)))
        return std::nullopt;
    return *latest;
}

void AutomaticHelpPolicy::claim(const TranscriptSegment &segment, double at)
{
    m_handled.insert(keyOf(segment));
    m_lastCheck = at;
    ++m_checks;
}

void AutomaticHelpPolicy::dismiss(const TranscriptSegment &segment)
{
    // Leaves the check count and the spacing untouched, so a dismissal uses up none of the ten
    // checks.
    m_handled.insert(keyOf(segment));
}

std::optional<TranscriptSegment>
AutomaticHelpPolicy::requestedCandidate(const QList<TranscriptSegment> &segments)
{
    QList<const TranscriptSegment *> finished;
    qint64 latestEnd = 0;
    bool anySystem = false;
    for (const TranscriptSegment &segment : segments) {
        if (!segment.final || isBlank(segment))
            continue;
        // The first finished segment sets the value instead of being compared with the initial 0.
        // Both tracks count towards it.
        latestEnd = finished.isEmpty() ? segment.endMS : std::max(latestEnd, segment.endMS);
        anySystem = anySystem || segment.track == Track::system;
        finished.append(&segment);
    }

    // A second pass is needed because the track choice and the reach depend on the whole list. If
    // the other side ended at 100,000 ms and the user at 1,100,000, the limit is 200,000 and
    // nothing is chosen.
    const TranscriptSegment *chosen = nullptr;
    for (const TranscriptSegment *segment : finished) {
        if (anySystem && segment->track != Track::system)
            continue;
        if (segment->endMS < latestEnd - requestReachMS)
            continue;
        if (!chosen || segment->endMS > chosen->endMS)
            chosen = segment;
    }
    if (!chosen)
        return std::nullopt;
    return *chosen;
}
