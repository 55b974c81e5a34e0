// The rate limit and the wrong-code back-off, on a clock the test moves.
#include "mirl/classroom/join_backoff.hpp"
#include "mirl/classroom/rate_limit.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace mirl {
namespace {

using namespace std::chrono_literals;

// Drives RateLimit and JoinBackoff with explicit time points, so no test sleeps or reads a real
// clock. Both objects keep state between calls, so the order of the calls in a test matters. The
// back-off tests alternate Failed, which records a wrong code, with WaitBefore, which returns
// nothing when an address may try at once and otherwise the time left. The start lies 1000 s after
// the clock's zero, so a test can also step back from it.
const ClassroomTime kStart = ClassroomTime{} + 1000s;

TEST(RateLimitTest, ABurstThenTheRate) {
    // Five a second with a burst of ten, so one change comes back every 1000 / 5 = 200 ms.
    RateLimit limit(5, 10);
    int taken = 0;
    while (limit.Take(kStart))
        ++taken;
    EXPECT_EQ(taken, 10) << "the burst at once";
    EXPECT_FALSE(limit.Take(kStart + 100ms)) << "half a change has come back";
    // The refused call at 100 ms must not lose the half already gained: 0.5 + 0.5 makes one whole.
    EXPECT_TRUE(limit.Take(kStart + 200ms)) << "one change every 200 ms";
    EXPECT_FALSE(limit.Take(kStart + 200ms));
    taken = 0;
    // An hour at five a second would give 18000; the cap leaves 10.
    while (limit.Take(kStart + 1h))
        ++taken;
    EXPECT_EQ(taken, 10) << "never more than the burst, however long the wait";
}

TEST(RateLimitTest, AClockGoingBackGivesNothing) {
    RateLimit limit(1, 1);
    EXPECT_TRUE(limit.Take(kStart));
    EXPECT_FALSE(limit.Take(kStart - 10s));
    // If the earlier call had moved the stored time back to -10 s, this one would see 10.5 s gone
    // by and pass.
    EXPECT_FALSE(limit.Take(kStart + 500ms));
    EXPECT_TRUE(limit.Take(kStart + 1s));
}

TEST(JoinBackoffTest, AFewWrongCodesAreFreeThenTheWaitsDouble) {
    BackoffPolicy policy;
    policy.freeFailures = 3;
    policy.firstWait = 1s;
    policy.longestWait = 8s;
    policy.lockAfter = 10;
    policy.lockFor = 600s;
    JoinBackoff backoff(policy);
    const std::string address = "192.0.2.7";
    ClassroomTime now = kStart;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(backoff.WaitBefore(address, now)) << "failure " << i;
        backoff.Failed(address, now);
    }
    EXPECT_FALSE(backoff.WaitBefore(address, now)) << "three are free";
    // The 4th wrong code costs 1 s, then 2, 4, 8, 8, 8 (the longest).
    const std::chrono::seconds waits[] = {1s, 2s, 4s, 8s, 8s, 8s};
    // These are failures 4 to 9, one short of lockAfter. Each wait runs from its own failure and
    // is over exactly at now + wait, 1 ms before which it still holds.
    for (const auto wait : waits) {
        backoff.Failed(address, now);
        EXPECT_EQ(backoff.WaitBefore(address, now), wait);
        EXPECT_TRUE(backoff.WaitBefore(address, now + wait - 1ms).has_value());
        now += wait;
        EXPECT_FALSE(backoff.WaitBefore(address, now));
    }
    EXPECT_FALSE(backoff.WaitBefore("192.0.2.8", now)) << "another address is not slowed";
    backoff.Failed(address, now); // the 10th
    EXPECT_EQ(backoff.WaitBefore(address, now), 600s) << "locked out";
    backoff.Succeeded(address);
    EXPECT_FALSE(backoff.WaitBefore(address, now)) << "a right code starts afresh";
}

TEST(JoinBackoffTest, AQuietAddressStartsAfresh) {
    BackoffPolicy policy;
    policy.freeFailures = 1;
    policy.forgetAfter = 60s;
    JoinBackoff backoff(policy);
    backoff.Failed("a", kStart);
    backoff.Failed("a", kStart);
    EXPECT_TRUE(backoff.WaitBefore("a", kStart).has_value());
    // 61 s of quiet exceeds forgetAfter, so this failure counts as the first, and one is free.
    backoff.Failed("a", kStart + 61s);
    EXPECT_FALSE(backoff.WaitBefore("a", kStart + 61s)) << "counted from one again";
}

TEST(JoinBackoffTest, AFloodOfAddressesIsBoundedAndNotFree) {
    BackoffPolicy policy;
    policy.mostAddresses = 4;
    policy.forgetAfter = 60s;
    JoinBackoff backoff(policy);
    for (int i = 0; i < 10; ++i)
        backoff.Failed("address " + std::to_string(i), kStart);
    EXPECT_EQ(backoff.size(), 4U);
    EXPECT_TRUE(backoff.WaitBefore("someone new", kStart).has_value())
        << "with the table full, a new address waits";
    EXPECT_FALSE(backoff.WaitBefore("someone new", kStart + 61s)) << "once the old are forgotten";
}

} // namespace
} // namespace mirl
