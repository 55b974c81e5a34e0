/*
 * Turns a clock reading into one count: 2 s and 5 ns give 2'000'000'005.
 */
#include "mirl/platform/performance_counter.hpp"

#include <ctime>

namespace mirl {

std::int64_t MonotonicCounter::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * kFrequency + std::int64_t{now.tv_nsec};
}

} // namespace mirl
