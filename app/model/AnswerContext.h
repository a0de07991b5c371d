#pragma once

#include "HeldScreenshot.h"

#include "CandidateProfile.h"
#include "Transcript.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The "context" object that every answer request carries, and the rules that
// pick what goes into it.
namespace AnswerContext {

// The final segments ending at most `windowMS` before the latest final end,
// in transcript order; of those the last `limit` when a limit is given.
QList<TranscriptSegment> recentFinals(const Transcript &transcript, qint64 windowMS,
                                      std::optional<qsizetype> limit = std::nullopt);

QJsonArray segmentsJson(const QList<TranscriptSegment> &segments);

QJsonObject build(const QString &locale, const QString &action, const QString &prompt,
                  const CandidateProfile &profile, const QList<TranscriptSegment> &segments,
                  const std::optional<HeldScreenshot> &image);

// A question's comparison form: lower case, words of letters and numbers
// joined by single spaces.
QString questionKey(const QString &text);

} // namespace AnswerContext
