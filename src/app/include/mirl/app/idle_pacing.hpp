#pragma once

#include <cstdint>
#include <functional>

namespace mirl {

class PerformanceCounter;

/// Most ticks per second of real time.
inline constexpr double kTicksPerSecond = 1200.0;

/// The idle loop's pacing state, in counts of the performance counter.
struct PacingState {
    std::int64_t counterFrequency = 0; ///< counts per second, read once at start
    std::int64_t pacingPoint = 0;      ///< the reading the current interval is measured from
    std::int64_t counterNow = 0;       ///< the latest reading of the pacing loop
};

/// True once `elapsed` counts make up 1/1200 s at `frequency` counts per second. The threshold is
/// a real number, never an integer quotient: at 3,579,545 counts per second it lies between 2982
/// and 2983. A frequency of 0 makes the threshold 0, so every interval has passed.
bool PacingIntervalPassed(std::int64_t frequency, std::int64_t elapsed);

/// The pacing loop after a tick: read the counter, pump the message queue, and again, until 1/1200
/// s has passed between the pacing point and the reading taken before the last pump; that reading
/// becomes the next pacing point. It pumps at least once and never sleeps, so the window answers
/// input between ticks; a late call is not made up for.
void PaceTicks(PacingState& state, PerformanceCounter& counter, const std::function<void()>& pump);

} // namespace mirl
