#include "mirl/app/idle_pacing.hpp"

#include <cmath>

#include "mirl/platform/performance_counter.hpp"

namespace mirl {

namespace {

/// `later` - `earlier` as a signed 64-bit difference that wraps rather than overflows.
std::int64_t CountsBetween(std::int64_t earlier, std::int64_t later) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(later) -
                                     static_cast<std::uint64_t>(earlier));
}

} // namespace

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
        elapsed = CountsBetween(state.pacingPoint, state.counterNow);
    } while (!PacingIntervalPassed(state.counterFrequency, elapsed, state.ticksPerSecond));
    state.pacingPoint = state.counterNow;
}

void PaceTicksGently(PacingState& state, PerformanceCounter& counter,
                     const std::function<void()>& pump, const EventWait& wait) {
    GentleTimetable& timetable = state.gentle;
    const double interval = static_cast<double>(state.counterFrequency) / state.ticksPerSecond;
    pump();
    std::int64_t now = counter.Now();
    if (!(interval > 0) || !std::isfinite(interval)) {
        timetable.started = false;
        state.counterNow = state.pacingPoint = now;
        return;
    }
    if (!timetable.started || timetable.ticksPerSecond != state.ticksPerSecond) {
        timetable = {true, state.pacingPoint, 0, state.ticksPerSecond};
    }
    ++timetable.intervals;
    // The due reading in long double: whole intervals are exact far beyond any run's length.
    const auto dueAfter = static_cast<std::int64_t>(
        std::ceil(static_cast<long double>(timetable.intervals) * interval));
    std::int64_t ahead = CountsBetween(now, timetable.origin) + dueAfter;
    const double catchUp = kGentleCatchUpSeconds * static_cast<double>(state.counterFrequency);
    if (static_cast<double>(-ahead) > catchUp) {
        // Too far behind to make the ticks up: the next tick runs now and the timetable goes on
        // from here.
        timetable = {true, now, 0, state.ticksPerSecond};
        ahead = 0;
    }
    while (ahead > 0) {
        wait(ahead);
        now = counter.Now();
        ahead = CountsBetween(now, timetable.origin) + dueAfter;
    }
    state.counterNow = state.pacingPoint = now;
}

} // namespace mirl
