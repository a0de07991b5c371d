#pragma once

#include "AnswerStreamText.h"

// Streams `deltas` into the app's assistant panel, shown on the X server,
// `rounds` times, and times each delta from the model's append to the
// repaint flushed to the X server; the medians of the start and end
// stretches over all rounds.
DeltaCost streamIntoPanel(const QStringList &deltas, int rounds);
