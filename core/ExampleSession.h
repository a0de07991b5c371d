#pragma once

#include "SessionRecord.h"

#include <QDateTime>

// The built-in example session: the other side asks a question, the user
// answers, and the notes rest on the answer. Every call gives a new record
// with fresh identifiers; the caller reads the clock.
namespace ExampleSession {

SessionRecord record(const QDateTime &now);

}
