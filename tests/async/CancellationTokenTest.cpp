/*
 * Pins down when a token's actions run: once each, in the order registered, on the first cancel,
 * or straight away if the token is already cancelled.
 */
#include "async/CancellationToken.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CancellationToken, runsItsActionsOnceInTheOrderRegistered)
{
    CancellationToken token;
    std::vector<int> log;
    token.onCancel([&] { log.push_back(1); });
    token.onCancel([&] { log.push_back(2); });
    EXPECT_FALSE(token.cancelled());
    EXPECT_TRUE(log.empty());

    token.cancel();
    // Must find nothing left to run; otherwise the log would read 1, 2, 1, 2.
    token.cancel();
    EXPECT_TRUE(token.cancelled());
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
}

TEST(CancellationToken, anActionRegisteredAfterTheCancelRunsAtOnce)
{
    CancellationToken token;
    std::vector<int> log;
    token.onCancel([&] {
        log.push_back(1);
        token.onCancel([&] { log.push_back(2); });
    });
    token.cancel();
    EXPECT_EQ(log, (std::vector<int> { 1, 2 })) << "registered by an action while cancelling";

    token.onCancel([&] { log.push_back(3); });
    EXPECT_EQ(log, (std::vector<int> { 1, 2, 3 }));
}

} // namespace
