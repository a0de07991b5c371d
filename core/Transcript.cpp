#include "Transcript.h"

#include "JsonObjectReader.h"
#include "UuidText.h"

#include <QJsonArray>

#include <algorithm>

namespace {

bool before(qint64 startMS, const QUuid &id, qint64 otherStartMS, const QUuid &otherID)
{
    if (startMS != otherStartMS)
        return startMS < otherStartMS;
    return uuidTextLess(id, otherID);
}

bool transcriptOrder(const TranscriptSegment &a, const TranscriptSegment &b)
{
    return before(a.startMS, a.id, b.startMS, b.id);
}

// Blank means nothing but white space and line breaks; QChar::isSpace covers
// the Unicode space separators, line and paragraph separators, tab, line feed,
// vertical tab, form feed, carriage return and next line.
bool hasText(const TranscriptSegment &segment)
{
    const QString text = segment.displayText();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

} // namespace

Transcript::Transcript(QList<TranscriptSegment> segments, qint64 revision)
    : m_segments(std::move(segments)), m_revision(revision), m_ordered(m_segments.isEmpty())
{
}

QList<TranscriptSegment> Transcript::finals() const
{
    QList<TranscriptSegment> finals;
    std::copy_if(m_segments.cbegin(), m_segments.cend(), std::back_inserter(finals),
                 [](const TranscriptSegment &segment) { return segment.final; });
    return finals;
}

std::expected<void, DomainError> Transcript::merge(const TranscriptSegment &incoming)
{
    if (incoming.startMS < 0 || incoming.endMS < incoming.startMS
        || incoming.sequenceEnd < incoming.sequenceStart)
        return std::unexpected(DomainError::invalidFrame);

    const qsizetype index = indexOf(incoming.id);
    const bool incomingHasText = hasText(incoming);
    const bool storedHadText = index >= 0 && hasText(m_segments.at(index));
    if (index < 0 && !incomingHasText)
        return {};

    if (index < 0) {
        store(-1, incoming);
    } else {
        const TranscriptSegment &old = m_segments.at(index);
        if (old.revision >= incoming.revision || (old.final && !incoming.final))
            return std::unexpected(DomainError::stale);
        TranscriptSegment replacement = incoming;
        replacement.correctedText = old.correctedText;
        store(index, replacement);
    }

    if (incoming.final && (incomingHasText || storedHadText))
        ++m_revision;
    return {};
}

void Transcript::correct(const QUuid &id, const QString &text)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    m_segments[index].correctedText = text;
    ++m_revision;
}

qsizetype Transcript::indexOf(const QUuid &id) const
{
    if (!m_ordered) {
        const auto found
            = std::find_if(m_segments.cbegin(), m_segments.cend(),
                           [&id](const TranscriptSegment &segment) { return segment.id == id; });
        return found == m_segments.cend() ? -1 : found - m_segments.cbegin();
    }
    const auto start = m_startByID.constFind(id);
    if (start == m_startByID.cend())
        return -1;
    return placeFor(*start, id);
}

// Where a segment with this start and id stands, or would stand, in an
// ordered list. New and revised speech sits near the end, so gallop back
// from there and search only the stretch found: the cost follows the
// distance from the end, not the length of the transcript.
qsizetype Transcript::placeFor(qint64 startMS, const QUuid &id) const
{
    const auto isBefore
        = [](const TranscriptSegment &segment, const std::pair<qint64, QUuid> &key) {
              return before(segment.startMS, segment.id, key.first, key.second);
          };
    const std::pair key { startMS, id };
    qsizetype low = 0;
    qsizetype high = m_segments.size();
    for (qsizetype step = 1; high > 0; step *= 2) {
        const qsizetype probe = std::max<qsizetype>(high - step, 0);
        if (isBefore(m_segments.at(probe), key)) {
            low = probe + 1;
            break;
        }
        high = probe;
    }
    return std::lower_bound(m_segments.cbegin() + low, m_segments.cbegin() + high, key, isBefore)
        - m_segments.cbegin();
}

// Puts the segment at `index` (or adds it when -1) and keeps the order.
void Transcript::store(qsizetype index, const TranscriptSegment &segment)
{
    if (!m_ordered) {
        if (index < 0)
            m_segments.append(segment);
        else
            m_segments[index] = segment;
        restoreOrder();
        return;
    }
    if (index >= 0) {
        if (m_segments.at(index).startMS == segment.startMS) {
            m_segments[index] = segment;
            return;
        }
        m_segments.removeAt(index);
    }
    m_segments.insert(placeFor(segment.startMS, segment.id), segment);
    m_startByID.insert(segment.id, segment.startMS);
}

// A stored transcript may come in any order, even with repeated ids; sort it
// once and index it if its ids are unique.
void Transcript::restoreOrder()
{
    std::stable_sort(m_segments.begin(), m_segments.end(), transcriptOrder);
    m_startByID.clear();
    m_startByID.reserve(m_segments.size());
    for (const TranscriptSegment &segment : std::as_const(m_segments))
        m_startByID.insert(segment.id, segment.startMS);
    m_ordered = m_startByID.size() == m_segments.size();
    if (!m_ordered)
        m_startByID.clear();
}

QJsonObject Transcript::toJson() const
{
    QJsonArray segments;
    for (const TranscriptSegment &segment : m_segments)
        segments.append(segment.toJson());
    return { { QStringLiteral("segments"), segments }, { QStringLiteral("revision"), m_revision } };
}

std::expected<Transcript, JsonError> Transcript::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    QList<TranscriptSegment> segments = in.objectList<TranscriptSegment>(
        QStringLiteral("segments"), &TranscriptSegment::fromJson);
    const qint64 revision = in.int64(QStringLiteral("revision"));
    return in.finish(Transcript(std::move(segments), revision));
}
