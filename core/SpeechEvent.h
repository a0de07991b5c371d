#pragma once

#include "TranscriptSegment.h"

#include <QString>

#include <optional>

// One server message of the live speech connection: what the socket reads
// and what the model is told.
struct SpeechEvent {
    QString type;
    std::optional<TranscriptSegment> segment;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> reason;

    bool operator==(const SpeechEvent &) const = default;
};
