#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

namespace mirl {

class PerformanceCounter;

/// Most ticks per second of real time.
inline constexpr double kTicksPerSecond = 1200.0;

/// How fast the market runs in the window: the normal pace, or one chosen in the trends window.
enum class Pace { Normal, Tenth, TenTimes, Fastest };

/// A pace with its name in the trends window and its ticks per second of real time.
struct PaceChoice {
    Pace pace;
    std::string_view label;
    double ticksPerSecond; ///< infinite for as fast as possible: every interval has passed
};

// clang-format off
inline constexpr std::array<PaceChoice, 4> kPaceChoices{{
    {Pace::Normal,   "Normal (1200 ticks/s)",  kTicksPerSecond},
    {Pace::Tenth,    "A tenth (120 ticks/s)",  kTicksPerSecond / 10},
    {Pace::TenTimes, "Ten times (12000 ticks/s)", kTicksPerSecond * 10},
    {Pace::Fastest,  "As fast as possible",    std::numeric_limits<double>::infinity()},
}};
// clang-format on

/// The ticks per second of `pace`.
double TicksPerSecondOf(Pace pace);

/// Gentle pacing's timetable: the ticks are due at whole intervals from an origin, so that a late
/// wake-up shortens the next wait instead of delaying every tick after it.
struct GentleTimetable {
    bool started = false;
    std::int64_t origin = 0;    ///< the reading the timetable counts from
    std::int64_t intervals = 0; ///< intervals from the origin to the tick now due
    double ticksPerSecond = 0;  ///< the pace it was made for: another pace starts it again
};

/// The idle loop's pacing state, in counts of the performance counter.
struct PacingState {
    std::int64_t counterFrequency = 0;       ///< counts per second, read once at start
    std::int64_t pacingPoint = 0;            ///< the reading the current interval is measured from
    std::int64_t counterNow = 0;             ///< the latest reading of the pacing loop
    double ticksPerSecond = kTicksPerSecond; ///< the pace: one interval is 1/ticksPerSecond s
    GentleTimetable gentle{};                ///< used by PaceTicksGently only
};

/// True once `elapsed` counts make up 1/ticksPerSecond s at `frequency` counts per second. The
/// threshold is a real number, never an integer quotient: at 3,579,545 counts per second and 1200
/// ticks per second it lies between 2982 and 2983. A frequency of 0 or an infinite pace makes the
/// threshold 0, so every interval has passed.
bool PacingIntervalPassed(std::int64_t frequency, std::int64_t elapsed,
                          double ticksPerSecond = kTicksPerSecond);

/// The pacing loop after a tick: read the counter, pump the message queue, and again, until one
/// interval of the pace has passed between the pacing point and the reading taken before the last
/// pump; that reading becomes the next pacing point. It pumps at least once and never sleeps, so
/// the window answers input between ticks; a late call is not made up for.
void PaceTicks(PacingState& state, PerformanceCounter& counter, const std::function<void()>& pump);

/// Waits for events for at most the given counts of the performance counter, dispatching them;
/// returns early when events came.
using EventWait = std::function<void(std::int64_t counts)>;

/// How far gentle pacing may fall behind its timetable before it starts a new one from now
/// instead of making the ticks up, seconds: a modal box or a stall of the machine does not end in
/// a burst of ticks.
inline constexpr double kGentleCatchUpSeconds = 0.1;

/// Gentle pacing after a tick: pump the message queue once, then wait for events until the next
/// tick is due, dispatching each as it comes, without polling. The ticks are due at whole
/// intervals of the pace from where the timetable started, so ticks that wake late are made up
/// and the pace holds; behind by more than kGentleCatchUpSeconds, or at another pace, the
/// timetable starts again from the latest reading. At a pace with no interval (as fast as
/// possible, or a frequency of 0) it pumps once, as PaceTicks does. The latest reading becomes
/// the pacing point.
void PaceTicksGently(PacingState& state, PerformanceCounter& counter,
                     const std::function<void()>& pump, const EventWait& wait);

} // namespace mirl
