// The performance counter: nanoseconds of a clock that never goes backwards and keeps pace with
// the time that passes.
#include "mirl/platform/performance_counter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace mirl::test {
namespace {

using namespace std::chrono_literals;

TEST(MonotonicCounter, CountsNanoseconds) {
    MonotonicCounter counter;
    EXPECT_EQ(counter.Frequency(), 1'000'000'000);
}

// Readings over a little more than a second, so that they cross a whole second: a reading made up
// wrongly from seconds and nanoseconds would step back there.
TEST(MonotonicCounter, ReadingsNeverGoBackwards) {
    MonotonicCounter counter;
    const auto end = std::chrono::steady_clock::now() + 1100ms;
    std::int64_t previous = counter.Now();
    int readings = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 100; ++i) {
            const std::int64_t now = counter.Now();
            ASSERT_GE(now, previous) << "after " << readings << " readings";
            previous = now;
            ++readings;
        }
        std::this_thread::sleep_for(100us);
    }
}

TEST(MonotonicCounter, ASleepAdvancesItByTheTimeSlept) {
    constexpr auto kSleep = 20ms;
    constexpr auto kGenerousBound = 2s; // a sleep may overrun on a busy machine, but not that far
    MonotonicCounter counter;
    const std::int64_t before = counter.Now();
    std::this_thread::sleep_for(kSleep);
    const std::int64_t advance = counter.Now() - before;
    EXPECT_GE(advance, std::chrono::nanoseconds(kSleep).count());
    EXPECT_LT(advance, std::chrono::nanoseconds(kGenerousBound).count());
}

} // namespace
} // namespace mirl::test
