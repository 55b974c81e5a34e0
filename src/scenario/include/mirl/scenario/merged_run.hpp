#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// The ticks a run lasts when nothing says otherwise.
inline constexpr std::int64_t kDefaultRunTicks = 1000;

/// The text each control shows when the window opens, indexed by ControlId.
std::array<std::string, kControlCount> DefaultControlTexts();

/// One run, with every setting resolved: what a scenario describes, ready to run. The defaults
/// are a plain run of kDefaultRunTicks ticks from the window's start that prints every variable
/// after the last tick.
struct MergedRun {
    /// Ticks to run: 0 for a recording that ended before its first tick.
    std::int64_t ticks = kDefaultRunTicks;
    /// The text each control holds at start, indexed by ControlId.
    std::array<std::string, kControlCount> controlTexts = DefaultControlTexts();
    /// Set after InitModel, before the first tick, in this order.
    std::vector<VariableSetting> start;
    /// Ordered by tick; those at tick `ticks` + 1 apply after the last tick.
    std::vector<ScheduledChange> changes;
    /// Print a row after every `every`-th tick; 0 prints only after the last one.
    std::int64_t every = 0;
    /// The variables printed, in this order.
    std::vector<MarketVariable> columns{kMarketVariables.begin(), kMarketVariables.end()};
};

/// Puts a scenario file together with the runner's own options, given as a scenario too
/// (--control as controls, --set as start, --change as changes, --ticks, --every and --vars as
/// run; its title, description and end are not read). The result is the file as if the options
/// had been written into it, which is what --save-scenario writes, or the Error of
/// CheckStartTexts, which it must pass:
/// - the file's title and description;
/// - a control or variable the options give overrides the file's entry for it;
/// - the changes merge by tick, the file's first where both have changes at one tick;
/// - the options' ticks, every and vars override the file's [run];
/// - the file's end, only while it still describes the run: the options set no control, no
///   variable and no change, and run no other number of ticks. An end that is dropped while it
///   gave the run its length leaves that length in run.ticks (0 for a recording that ended
///   before its first tick, which no file can hold without its end).
Result<Scenario> MergeScenarios(const Scenario& file, const Scenario& options);

/// The controls that the start does not read (the wage Sw and the productivity SEp: the model
/// starts with its own w and Ep) show their start text all the same, so a text that reads as
/// another number shows a market the run does not have. Such a text must read as what the
/// control's default text reads as (it then changes nothing), or as the value [start] sets its
/// variable to. Otherwise the Error names the text and says how to get what it meant: set the
/// variable in [start], or change the control at tick 1; for a text read from a file it carries
/// the file, line and column of the text.
Status CheckStartTexts(const Scenario& scenario);

/// The run a scenario describes: its ticks from [run], else from its end, else
/// kDefaultRunTicks; a control it does not name holds its default text; no chosen variables
/// print all of them. A change after tick `ticks` + 1 falls outside the run and is left out;
/// one at `ticks` + 1 (a recording's change made once the last tick had run) applies after the
/// last tick.
MergedRun MergedRunOf(const Scenario& scenario);

/// Checks the tick of a change given beside a scenario file (an option of the runner) once the
/// run's length `ticks` is known: it must come just before one of ticks 1..`ticks` ("tick 11
/// outside 1..10", "tick 1 outside a run of 0 ticks").
Status CheckChangeTick(std::int64_t tick, std::int64_t ticks);

} // namespace mirl
