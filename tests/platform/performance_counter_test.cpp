// The performance counter counts nanoseconds of the system's monotonic clock.
#include "mirl/platform/performance_counter.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace mirl::test {
namespace {

TEST(MonotonicCounter, ReadsTheMonotonicClockInNanoseconds) {
    MonotonicCounter counter;
    EXPECT_EQ(counter.Frequency(), 1'000'000'000);
    const std::int64_t before = counter.Now();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t after = counter.Now();
    const std::int64_t clock = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    EXPECT_LE(before, clock);
    EXPECT_LE(clock, after);
}

} // namespace
} // namespace mirl::test
