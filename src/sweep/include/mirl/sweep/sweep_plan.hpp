#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/sweep/measure.hpp"

namespace mirl {

/// The most runs a sweep may have, all its shards together.
inline constexpr std::int64_t kMostRuns = 10'000'000;

/// A parameter a sweep varies: the text a control holds at start, or a variable's start value
/// (set after the others, as --set does).
struct SweepParameter {
    std::string name;                   ///< the control's or the variable's name
    std::optional<ControlId> control;   ///< the control; nothing for a variable
    double Market::*variable = nullptr; ///< the variable, when no control
    std::vector<double> values;         ///< in the order given; whole numbers for a control
};

/// The parameter of that name, without values yet: a control read at start, or a model variable.
/// Refuses an unknown name (its error goes on with `context`, then the nearest name), and a
/// control whose text is not read at start (Sw, SEp: their variable is to be varied instead).
Result<SweepParameter> ParameterNamed(std::string_view name, std::string_view context = {});

/// Everything a sweep does: the run every combination starts from, what varies, what is measured.
struct SweepPlan {
    /// The setup of every run before the parameters are put in: controls, start values,
    /// changes, ticks.
    MergedRun base;
    /// Every combination of their values is run, the first parameter varying slowest.
    std::vector<SweepParameter> parameters;
    std::vector<Measure> measures;
    /// The window of mean, min, max and amplitude: the run's last `windowDays` days; nothing
    /// for the last tenth of the run.
    std::optional<double> windowDays;
};

/// The runs of a sweep: the product of the parameters' value counts (1 without any).
std::int64_t RunCount(std::span<const SweepParameter> parameters);

/// Which value of parameter `parameter` run `run` (0-based) takes: the first parameter varies
/// slowest, the last fastest, as the digits of a number.
std::size_t ValueIndex(std::span<const SweepParameter> parameters, std::int64_t run,
                       std::size_t parameter);

/// The text a control holds for a value: the whole number written out ("30", "-5").
std::string ControlText(double value);

/// Run `run` of the sweep: the base with every parameter at its value for that run.
MergedRun SweepRun(const SweepPlan& plan, std::int64_t run);

/// The ticks of a run's window: `windowDays` days of `dt` days a tick, rounded to the nearest
/// tick, or the last tenth of the run rounded up; at least 1 and at most the whole run.
std::int64_t WindowTicks(std::optional<double> windowDays, std::int64_t ticks, double dt);

/// Consecutive runs of a sweep: first, first + 1, ..., first + count - 1.
struct RunRange {
    std::int64_t first = 0;
    std::int64_t count = 0;
};

/// The `shard`-th (1-based) of `shards` consecutive parts of `runs` runs, as equal as can be
/// (the sizes differ by one at most), so that the shards in order make up the runs in order.
/// `shards` is at most kMostRuns.
RunRange ShardRange(std::int64_t runs, std::int64_t shard, std::int64_t shards);

} // namespace mirl
