#pragma once

#include <QString>

// Why the computer-audio stream stopped: the error domain and code of the
// failure as the capture layer received them.
struct AudioSourceFailure {
    QString domain;
    qint64 code = 0;

    // Whether an automatic restart is worth trying: the server went away or
    // restarted, the device disappeared, or a transfer timed out or failed.
    // A refused access or a stream killed on purpose is not retried.
    bool permitsRetry() const;

    // The stream was ended from outside, for example by the user in a mixer.
    bool stoppedByUser() const;

    bool operator==(const AudioSourceFailure &) const = default;
};
