#pragma once

#include "AnswerStreamText.h"

#include <optional>

// Starts the real app at `program` under Openbox, signed in against a local
// stand-in backend, asks a question in its panel as a user types it, and
// reads the main thread's CPU while the backend streams `deltas` as the
// answer; nothing when the app never asked.
std::optional<DeltaCost> streamIntoApp(const QString &program, const QStringList &deltas);
