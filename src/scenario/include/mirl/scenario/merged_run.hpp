#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mirl/model/control_id.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// The ticks a run lasts when nothing says otherwise.
inline constexpr std::int64_t kDefaultRunTicks = 1000;

/// One run of the headless runner, put together from a scenario file and the command line.
struct MergedRun {
    /// Ticks to run: 0 for a recording that ended before its first tick.
    std::int64_t ticks = kDefaultRunTicks;
    /// The text each control holds at start, indexed by ControlId.
    std::array<std::string, kControlCount> controlTexts;
    /// Set after InitModel, before the first tick, in this order.
    std::vector<VariableSetting> start;
    /// Ordered by tick; those at tick `ticks` + 1 apply after the last tick.
    std::vector<ScheduledChange> changes;
    /// Print a row after every `every`-th tick; 0 prints only after the last one.
    std::int64_t every = 0;
    /// The variables printed, in this order.
    std::vector<MarketVariable> columns;
};

/// Puts a scenario file together with the runner's own options, given as a scenario too
/// (--control as controls, --set as start, --change as changes, --ticks, --every and --vars as
/// run; its title, description and end are not read):
/// - a control or variable the options give overrides the file's entry for it;
/// - the changes merge by tick, the file's first where both have changes at one tick;
/// - the options' ticks, every and vars override the file's [run]; with a tick count from
///   neither, a file with [end] runs to its end, any other kDefaultRunTicks ticks;
/// - a change after tick `ticks` + 1 falls outside the run and is left out; one at `ticks` + 1
///   (a recording's change made once the last tick had run) applies after the last tick.
/// A control given by neither holds its default text; a run printing no chosen variables
/// prints all of them.
MergedRun MergeRun(const Scenario& file, const Scenario& options);

} // namespace mirl
