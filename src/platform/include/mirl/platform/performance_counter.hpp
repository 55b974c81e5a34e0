#pragma once

#include <cstdint>

namespace mirl {

/// A high-resolution counter: a frequency in counts per second and a reading that never goes
/// backwards. The idle loop paces the ticks with it; tests put in their own.
class PerformanceCounter {
public:
    virtual ~PerformanceCounter() = default;
    /// Counts per second.
    virtual std::int64_t Frequency() = 0;
    /// The current reading, in counts.
    virtual std::int64_t Now() = 0;
};

/// The system's monotonic clock in nanoseconds (CLOCK_MONOTONIC).
class MonotonicCounter final : public PerformanceCounter {
public:
    static constexpr std::int64_t kFrequency = 1'000'000'000;
    std::int64_t Frequency() override { return kFrequency; }
    std::int64_t Now() override;
};

} // namespace mirl
