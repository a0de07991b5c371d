#pragma once

#include "AudioSourceFailure.h"

#include <QVariantMap>

// The last failure of the computer-audio stream, kept in the user defaults
// under "audio.lastSourceFailure.v1" for diagnosis: "domain", "code" as
// decimal text and "time" as seconds since 1970 in the shortest text that
// reads back to the same number. Each report replaces the previous one.
namespace SourceFailureRecord {

inline constexpr auto key = "audio.lastSourceFailure.v1";

void write(const AudioSourceFailure &failure, double secondsSince1970);
QVariantMap read();

} // namespace SourceFailureRecord
