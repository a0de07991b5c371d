/*
 * Turns a transcript, a profile and an optional screenshot into the JSON context of an answer
 * request. recentFinals narrows the transcript to a list of segments that build can take, and
 * build serialises that list through segmentsJson. questionKey stands apart and reduces a question
 * to a form for comparison. The functions keep no state between calls.
 */
#include "AnswerContext.h"

#include "UuidText.h"

#include <QStringList>

#include <algorithm>

namespace AnswerContext {

QList<TranscriptSegment> recentFinals(const Transcript &transcript, qint64 windowMS,
                                      std::optional<qsizetype> limit)
{
    const QList<TranscriptSegment> finals = transcript.finals();
    qint64 latest = 0;
    // The window counts back from the largest end found, not from the clock, so the segments need
    // not be ordered by their end.
    for (const TranscriptSegment &segment : finals)
        latest = std::max(latest, segment.endMS);
    QList<TranscriptSegment> kept;
    for (const TranscriptSegment &segment : finals) {
        // With a latest end of 90000 and a window of 60000, a segment ending at 30000 stays and
        // one ending at 29999 goes.
        if (segment.endMS >= latest - windowMS)
            kept.append(segment);
    }
    if (limit && kept.size() > *limit)
        kept = kept.sliced(kept.size() - *limit);
    return kept;
}

QJsonArray segmentsJson(const QList<TranscriptSegment> &segments)
{
    QJsonArray array;
    for (const TranscriptSegment &segment : segments)
        array.append(segment.toJson());
    return array;
}

QJsonObject build(const QString &locale, const QString &action, const QString &prompt,
                  const CandidateProfile &profile, const QList<TranscriptSegment> &segments,
                  const std::optional<HeldScreenshot> &image)
{
    QJsonObject context {
        { QStringLiteral("locale"), locale },
        { QStringLiteral("action"), action },
        { QStringLiteral("prompt"), prompt },
        { QStringLiteral("profile"),
          QJsonObject { { QStringLiteral("role"), profile.role },
                        { QStringLiteral("experience"), profile.experience },
                        { QStringLiteral("jobDescription"), profile.jobDescription } } },
        { QStringLiteral("segments"), segmentsJson(segments) },
    };
    // Without a screenshot the key is left out altogether, not set to null.
    if (image) {
        context.insert(
            QStringLiteral("image"),
            QJsonObject {
                { QStringLiteral("png"), QString::fromLatin1(image->png.toBase64()) },
                { QStringLiteral("capturedAt"), image->capturedAt.toUTC().toString(Qt::ISODate) },
                { QStringLiteral("contextID"), uuidText(image->contextID) },
            });
    }
    return context;
}

QString questionKey(const QString &text)
{
    QStringList words;
    QString word;
    // Going by code point keeps a letter stored as a surrogate pair whole. "What's new?" becomes
    // "what s new".
    for (const char32_t c : text.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // A text that ends in a letter or number has no separator to close its last word.
    if (!word.isEmpty())
        words.append(word);
    return words.join(QLatin1Char(' '));
}

} // namespace AnswerContext
