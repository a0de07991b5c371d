#pragma once

#include "DomainError.h"
#include "GroundedItem.h"
#include "JsonError.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>

class Transcript;

// Notes the backend writes about a session. Every point and action must rest
// on final segments of the transcript they were written from.
struct InterviewNotes {
    QString summary;
    QList<GroundedItem> points;
    QList<GroundedItem> actions;
    // The transcript revision the notes were generated from.
    qint64 transcriptRevision = 0;
    QString promptVersion;

    // Fails with emptyTranscript when the transcript has no final segment,
    // and with invalidReference when an item has no source or names one that
    // is not a final segment of it.
    [[nodiscard]] std::expected<void, DomainError> validate(const Transcript &against) const;

    QJsonObject toJson() const;
    [[nodiscard]] static std::expected<InterviewNotes, JsonError>
    fromJson(const QJsonObject &object);
};
