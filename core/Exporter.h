#pragma once

#include "SessionRecord.h"
#include "Transcript.h"

#include <QString>

// Text forms of a session record. Only final segments are ever written.
namespace Exporter {

// Title, example banner, notes summary, the user's notes and the final
// transcript. Everything goes in verbatim: nothing is escaped or trimmed.
QString markdown(const SessionRecord &record);

// The final segments as numbered SRT cues.
QString srt(const Transcript &transcript);
// Milliseconds as an SRT time, "HH:MM:SS,mmm"; hours are not wrapped.
QString srtTime(qint64 ms);

// The form in which the library compares a query with a record's text: case,
// accents, Arabic short vowels, tatweel and the hamza and madda forms of alef
// do not matter. Spaces, punctuation and digits stay as they are.
QString searchKey(const QString &text);

} // namespace Exporter
