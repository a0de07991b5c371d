/*
 * Checks the rules for handling a failed audio capture, using tables of inputs and expected
 * results instead of a live sound server. A failure is a domain plus a number, and that pair
 * decides whether a restart is worth trying and what the setup step offers. The budget limits
 * restarts over time and keeps its attempts between calls, so its results depend on the order of
 * claims. The last two tests follow the two audio sources and the passed check that together allow
 * listening.
 */
#include "AudioRecoveryBudget.h"
#include "AudioSetupRecovery.h"
#include "AudioSourceFailure.h"
#include "ListeningReadiness.h"
#include "PulseAudioError.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <pulse/def.h>

#include <vector>

namespace {

const AudioSourceFailure serverGone { PulseAudioError::domain,
                                      PulseAudioError::connectionTerminated };
const AudioSourceFailure accessRefused { PulseAudioError::domain, PulseAudioError::access };

// The core spells the sound server's codes as numbers; they must stay the
// server's own.
static_assert(PulseAudioError::access == PA_ERR_ACCESS);
static_assert(PulseAudioError::noEntity == PA_ERR_NOENTITY);
static_assert(PulseAudioError::connectionRefused == PA_ERR_CONNECTIONREFUSED);
static_assert(PulseAudioError::timeout == PA_ERR_TIMEOUT);
static_assert(PulseAudioError::connectionTerminated == PA_ERR_CONNECTIONTERMINATED);
static_assert(PulseAudioError::killed == PA_ERR_KILLED);
static_assert(PulseAudioError::io == PA_ERR_IO);

} // namespace

TEST(AudioSourceFailure, retriesOnlyTransientSoundServerFailures)
{
    const QString errnoDomain = QStringLiteral("org.freedesktop.errno");
    struct Case {
        const char *name;
        AudioSourceFailure failure;
        bool permitsRetry;
    };
    // The rows use bare numbers for most codes, so they check the values and not just the
    // constants' names. A code counts only together with the exact domain: 11 is retryable from
    // the sound server, but not under errnoDomain or under a domain in other letter case.
    const std::vector<Case> cases {
        { "connection terminated", serverGone, true },
        { "connection refused", { PulseAudioError::domain, 6 }, true },
        { "device gone", { PulseAudioError::domain, 5 }, true },
        { "timeout", { PulseAudioError::domain, 8 }, true },
        { "input/output error", { PulseAudioError::domain, 25 }, true },
        { "access refused is not retried", accessRefused, false },
        { "killed stream is not retried", { PulseAudioError::domain, 12 }, false },
        { "invalid argument is not retried", { PulseAudioError::domain, 3 }, false },
        { "retryable number in another domain", { errnoDomain, 11 }, false },
        { "domain differing in letter case", { QStringLiteral("org.PulseAudio"), 11 }, false },
        { "empty domain", { QString(), 5 }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure.permitsRetry(), c.permitsRetry);
    }
}

TEST(AudioSourceFailure, killedStreamCountsAsStoppedByTheUser)
{
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    EXPECT_TRUE((AudioSourceFailure { PulseAudioError::domain, 12 }).stoppedByUser());
    EXPECT_FALSE(serverGone.stoppedByUser());
    EXPECT_FALSE((AudioSourceFailure { QStringLiteral("other"), 12 }).stoppedByUser());
}

TEST(AudioRecoveryBudget, grantsTwoRestartsWithinAnyMinute)
{
    struct Claim {
        const char *name;
        double at;
        bool granted;
        std::vector<double> attemptsAfter;
    };
    // The rows run in order on one budget. At 60 the attempt made at 0 is 60 s old and drops out,
    // which makes room. At 65 the attempt made at 10 is only 55 s old, so two still count and the
    // claim is refused without being recorded; at 70 it drops out as well.
    const std::vector<Claim> claims {
        { "first restart", 0, true, { 0 } },
        { "second restart", 10, true, { 0, 10 } },
        { "third within the minute is refused", 20, false, { 0, 10 } },
        { "attempt exactly 60 s old is dropped", 60, true, { 10, 60 } },
        { "attempt 55 s old still counts", 65, false, { 10, 60 } },
        { "attempt 60 s old dropped again", 70, true, { 60, 70 } },
    };
    AudioRecoveryBudget budget;
    for (const Claim &claim : claims) {
        SCOPED_TRACE(claim.name);
        EXPECT_EQ(budget.claim(serverGone, claim.at, true, true), claim.granted);
        EXPECT_EQ(budget.attempts(),
                  QList<double>(claim.attemptsAfter.begin(), claim.attemptsAfter.end()));
    }
}

TEST(AudioRecoveryBudget, refusedClaimsStillForgetOldAttempts)
{
    struct Case {
        const char *name;
        AudioSourceFailure failure;
        bool active;
        bool permission;
    };
    const std::vector<Case> cases {
        { "session not accepting audio", serverGone, false, true },
        { "capture permission missing", serverGone, true, false },
        { "failure not worth a retry", accessRefused, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AudioRecoveryBudget budget;
        // Fill the budget at 0 and 30. By 60 the first attempt has aged out, so the count alone
        // would leave room, and the refusal below must come from the row's own cause.
        ASSERT_TRUE(budget.claim(serverGone, 0, true, true));
        ASSERT_TRUE(budget.claim(serverGone, 30, true, true));
        EXPECT_FALSE(budget.claim(c.failure, 60, c.active, c.permission));
        EXPECT_EQ(budget.attempts(), QList<double> { 30 });
    }
}

TEST(AudioSetupRecovery, onlyRefusedAccessIsAboutPermission)
{
    struct Case {
        const char *name;
        QString domain;
        qint64 code;
        bool enabled;
        AudioSetupRecovery expected;
    };
    // Code 1 is the server's refused access, and only there does the enabled flag choose between
    // reopening and settings. The rows with another code or domain expect a plain retry, with the
    // flag set or clear.
    const std::vector<Case> cases {
        { "refused while allowed: reopen", PulseAudioError::domain, 1, true,
          AudioSetupRecovery::reopenAndRecheck },
        { "refused while not allowed: settings", PulseAudioError::domain, 1, false,
          AudioSetupRecovery::settings },
        { "refused access code in another domain", QStringLiteral("org.freedesktop.errno"), 1,
          false, AudioSetupRecovery::retry },
        { "server gone", PulseAudioError::domain, 11, false, AudioSetupRecovery::retry },
        { "killed stream", PulseAudioError::domain, 12, true, AudioSetupRecovery::retry },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audioSetupRecoveryAction(c.domain, c.code, c.enabled), c.expected);
    }
}

TEST(AudioSetupRecovery, stringFormsRoundTripExactly)
{
    // This covers just the values listed in allAudioSetupRecoveries, so a new one has to be added
    // there to be tested.
    for (AudioSetupRecovery recovery : allAudioSetupRecoveries)
        EXPECT_EQ(audioSetupRecoveryFromString(toString(recovery)), recovery);
    EXPECT_EQ(audioSetupRecoveryFromString(QStringLiteral("Retry")), std::nullopt);
}

TEST(ListeningReadiness, testedNeedsBothSources)
{
    // The third argument claims a passed check, but with one source missing the object must not
    // report it.
    const ListeningReadiness missingComputerAudio(true, false, true);
    EXPECT_FALSE(missingComputerAudio.tested());
    EXPECT_FALSE(missingComputerAudio.canListen());

    const ListeningReadiness ready(true, true, true);
    EXPECT_TRUE(ready.canListen());
    EXPECT_EQ(ListeningReadiness(), ListeningReadiness(false, false, false));
}

TEST(ListeningReadiness, losingASourceClearsThePassedCheckUntilCheckedAgain)
{
    ListeningReadiness readiness;
    readiness.markTested();
    EXPECT_FALSE(readiness.tested()) << "nothing allowed yet";

    readiness.refresh(true, true);
    readiness.markTested();
    readiness.refresh(true, true);
    EXPECT_TRUE(readiness.canListen()) << "both still allowed keeps the passed check";

    // Losing one source wipes the passed check. Getting the source back restores the permission
    // but not the check, so markTested() has to run again after the refresh.
    readiness.refresh(true, false);
    EXPECT_FALSE(readiness.tested());
    readiness.refresh(true, true);
    EXPECT_FALSE(readiness.canListen()) << "allowed again, but not checked again";

    readiness.markTested();
    EXPECT_TRUE(readiness.canListen());
}
