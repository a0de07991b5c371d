/*
 * Keeps the times of granted restarts and refuses a new one while two are still recent.
 */
#include "AudioRecoveryBudget.h"

namespace {
constexpr double window = 60;
constexpr qsizetype maximumAttempts = 2;
} // namespace

bool AudioRecoveryBudget::claim(const AudioSourceFailure &failure, double at, bool active,
                                bool permission)
{
    // With grants at 0 and 30, a claim at 59 is refused and one at 60 granted.
    m_attempts.removeIf([at](double attempt) { return at - attempt >= window; });
    if (!active || !permission || !failure.permitsRetry() || m_attempts.size() >= maximumAttempts)
        return false;
    m_attempts.append(at);
    return true;
}
