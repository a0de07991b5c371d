#pragma once

#include "InterviewNotes.h"
#include "JsonError.h"
#include "Transcript.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

// One stored session: the unit the library lists, the store seals and the
// exports write. Records are found by `id`; they have no equality.
struct SessionRecord {
    SessionRecord() = default;
    // A new record with a fresh id; the caller reads the clock.
    SessionRecord(QString title, QString mode, QDateTime startedAt, bool isExample = false);

    QUuid id = QUuid::createUuid();
    QString title;
    QDateTime startedAt;
    // Seconds of listening time, written at every save.
    double duration = 0;
    // "capture-check", "live" or "practice" when the record was made.
    QString mode;
    bool isExample = false;
    Transcript transcript;
    std::optional<InterviewNotes> notes;
    QString userNotes;
    // Set while the session runs; still set afterwards means it never
    // reached a clean stop.
    bool interrupted = false;
    // Accepted answers, oldest first; absent until the first one.
    std::optional<QStringList> savedSuggestions;

    // The form the store seals and the JSON export writes. Fails for values
    // that could not be read back: an invalid date, a duration that is not a
    // finite number, or a sequence number JSON cannot hold exactly.
    [[nodiscard]] std::expected<QJsonObject, JsonError> toJson() const;
    [[nodiscard]] static std::expected<SessionRecord, JsonError>
    fromJson(const QJsonObject &object);
};
