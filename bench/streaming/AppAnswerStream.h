#pragma once

#include "AnswerStreamText.h"

#include <optional>

// What the real app's main thread spent on answers.
struct AppStreamCost {
    // Milliseconds a second with the panel shown before any answer, while an
    // answer streams and no delta arrives, the activity bar running, and
    // once the answer is done.
    double beforeMsPerSecond = 0;
    double waitingMsPerSecond = 0;
    double doneMsPerSecond = 0;
    // The same long answer at a brisk pace (a delta every 20 ms) and at a
    // calm one (every 50 ms): the main thread's CPU, and the whole
    // process's, its network thread's hand-off included.
    DeltaCost brisk;
    DeltaCost calm;
    DeltaCost briskProcess;
    DeltaCost calmProcess;
};

// Starts the real app at `program` under Openbox, signed in against a local
// stand-in backend, asks questions in its panel as a user types them, and
// reads the main thread's CPU while the backend streams a slow short answer
// and then `deltas` as the answer, twice, at two paces; nothing when the app
// never asked.
std::optional<AppStreamCost> streamIntoApp(const QString &program, const QStringList &deltas);
