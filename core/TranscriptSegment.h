#pragma once

#include "JsonError.h"
#include "Track.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// One piece of recognised speech of one track. The backend sends a changed
// piece again under the same id with a higher revision and marks it final
// once it will not change any more. Building one checks nothing; the
// transcript's merge does.
struct TranscriptSegment {
    QUuid id = QUuid::createUuid();
    Track track = Track::microphone;
    qint64 startMS = 0;
    qint64 endMS = 0;
    qint64 revision = 1;
    QString text;
    // The user's correction; it outlives later updates from the backend.
    std::optional<QString> correctedText;
    bool final = true;
    // The audio frames the piece covers.
    quint64 sequenceStart = 0;
    quint64 sequenceEnd = 0;

    // What everything that shows, searches or judges the words reads.
    QString displayText() const { return correctedText.value_or(text); }

    bool operator==(const TranscriptSegment &) const = default;

    // The live socket's transcript payload and the stored form alike.
    QJsonObject toJson() const;
    [[nodiscard]] static std::expected<TranscriptSegment, JsonError>
    fromJson(const QJsonObject &object);
};
