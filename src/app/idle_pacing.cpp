/*
 * Spins on the counter between ticks, pumping messages on each pass, until one interval of the
 * current pace has gone by.
 */
#include "mirl/app/idle_pacing.hpp"

#include "mirl/platform/performance_counter.hpp"

namespace mirl {

double TicksPerSecondOf(Pace pace) {
    for (const PaceChoice& choice : kPaceChoices) {
        if (choice.pace == pace) return choice.ticksPerSecond;
    }
    // Reached only for a value without a row in kPaceChoices.
    return kTicksPerSecond;
}

bool PacingIntervalPassed(std::int64_t frequency, std::int64_t elapsed, double ticksPerSecond) {
    // Equality passes: 12,000 counts per second at 1200 ticks needs 10 counts, not 11.
    return !(static_cast<double>(frequency) / ticksPerSecond > static_cast<double>(elapsed));
}

void PaceTicks(PacingState& state, PerformanceCounter& counter, const std::function<void()>& pump) {
    std::int64_t elapsed = 0;
    do {
        state.counterNow = counter.Now();
        pump();
        // A signed 64-bit difference that wraps rather than overflows.
        elapsed = static_cast<std::int64_t>(static_cast<std::uint64_t>(state.counterNow) -
                                            static_cast<std::uint64_t>(state.pacingPoint));
    } while (!PacingIntervalPassed(state.counterFrequency, elapsed, state.ticksPerSecond));
    // This reading precedes the last pump, so that pump's time counts towards the next interval.
    state.pacingPoint = state.counterNow;
}

} // namespace mirl
