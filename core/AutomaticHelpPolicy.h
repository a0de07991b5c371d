#pragma once

#include "TranscriptSegment.h"

#include <QList>
#include <QSet>
#include <QString>

#include <limits>
#include <optional>

// Picks the finished, unanswered remark of the other side that is worth an
// automatic answer check, and remembers which segments were dealt with, by
// id and revision, so none is checked twice. At most 10 checks, 15 seconds
// apart, each 1.8 to 20 seconds after the last conversation activity. Times
// are seconds of system uptime; segments come in transcript order.
class AutomaticHelpPolicy {
public:
    qint64 checks() const { return m_checks; }

    // The segment to check now, if any. `lastActivity` is minus infinity
    // until anything was heard.
    std::optional<TranscriptSegment> candidate(const QList<TranscriptSegment> &segments, double now,
                                               double lastActivity) const;
    // Records a check of what `candidate` returned, at the same time.
    void claim(const TranscriptSegment &segment, double at);
    // Records that the segment was answered without a check.
    void dismiss(const TranscriptSegment &segment);

    // The segment a manual request refers to: the latest finished remark of
    // the other side, or of the user when only the user is transcribed. It
    // ignores what was handled: a manual request may repeat a check.
    static std::optional<TranscriptSegment>
    requestedCandidate(const QList<TranscriptSegment> &segments);

private:
    qint64 m_checks = 0;
    QSet<QString> m_handled;
    double m_lastCheck = -std::numeric_limits<double>::infinity();
};
