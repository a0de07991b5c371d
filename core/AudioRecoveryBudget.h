#pragma once

#include "AudioSourceFailure.h"

#include <QList>

// Limits automatic restarts of computer-audio capture to two within any 60
// seconds, so a stream that keeps failing ends in a message to the user
// instead of a restart loop. Times are seconds of system uptime.
class AudioRecoveryBudget {
public:
    // Whether a restart may be made now; a granted claim is recorded, a
    // refused one is not. Attempts 60 seconds old or older are forgotten on
    // every call, whatever the outcome.
    bool claim(const AudioSourceFailure &failure, double at, bool active, bool permission);

    // Times of the granted restarts younger than 60 seconds, oldest first.
    const QList<double> &attempts() const { return m_attempts; }

private:
    QList<double> m_attempts;
};
