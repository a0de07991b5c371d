#pragma once

#include "TranscriptSegment.h"

#include <QString>

#include <optional>

// One server message of the live speech connection, with the fields the
// model reads.
struct SpeechEvent {
    QString type;
    std::optional<TranscriptSegment> segment;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> reason;
};
