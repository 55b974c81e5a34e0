#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "mirl/base/error.hpp"
#include "mirl/sweep/sweep_plan.hpp"

// The rules a sweep keeps, checked here before anything runs, whoever puts the plan together.
//
// What a sweep holds in memory is bounded whatever its size. The results of a run wait in a
// window of slots only until the writer has taken them: the window holds what kRowWindowBytes
// hold, and the threads do not run ahead of the writer by more. Settle keeps every tick of the
// variables it measures in each run under way, so ticks x settle variables x runs at a time is
// held to kMostSettleTicks.

namespace mirl {

/// Bytes of the runs that are done, or under way, but not yet taken by the writer: one slot a
/// run, a value per measure and one to mark it done.
inline constexpr std::size_t kRowWindowBytes = std::size_t{16} << 20;

/// The runs the window holds for `measureCount` measures, at least one.
std::int64_t RowWindowRuns(std::size_t measureCount);

/// Bytes settle keeps of one variable for each tick of a run under way: the value and the days.
inline constexpr std::int64_t kSettleTickBytes = 16;

/// The ticks settle may keep at once, of all the variables it measures in all the runs under way
/// together (1.6 GB).
inline constexpr std::int64_t kMostSettleTicks = 100'000'000;

/// Checks the values of a parameter: a control's text is read by the value rule, which reads
/// whole numbers only, so a control takes whole numbers within the range the window gives it
/// ("control SgainVm takes whole numbers from 1 to 100, not 0.5"); a variable takes what --set
/// would take.
Status CheckParameterValues(const SweepParameter& parameter);

/// Checks that the runs of the plan have at least one tick.
Status CheckRunTicks(const SweepPlan& plan);

/// Checks that the parameters give no more than kMostRuns runs.
Status CheckRunCount(std::span<const SweepParameter> parameters);

/// Checks that the runs `runs` of `plan`, `jobs` at a time, keep the budgets: settle's ticks.
Status CheckSweepMemory(const SweepPlan& plan, RunRange runs, int jobs);

} // namespace mirl
