#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mirl/cli/command_line.hpp"
#include "mirl/sweep/run_series.hpp"
#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {

/// Everything a sweep needs: its plan, the part of it this process runs, and where the results
/// go.
struct SweepSettings {
    SweepPlan plan;
    /// The runs this process does: all of them, or those of its shard.
    RunRange runs;
    std::int64_t shard = 1;  ///< K of --shard K/N; only the first shard writes the CSV header
    std::int64_t shards = 1; ///< N of --shard K/N
    int jobs = 1;            ///< threads
    /// The CSV file; empty writes to standard output.
    std::string outputPath;
    /// The chart, SVG or PNG; empty draws none.
    std::string plotPath;
    /// The chart is a heat map over the first two parameters, not lines.
    bool heatMap = false;
    /// The measure the chart draws, by its place among the plan's measures.
    std::size_t plotMeasure = 0;
    /// The folder of each run's own CSV; empty writes none.
    std::string seriesPath;
    /// What each run's CSV holds: a row after every `every`-th tick and after the last, of
    /// these columns. Its folder is the runner's affair.
    RunSeries series;
};

/// What the command line of `mirl-sim sweep` asks for.
struct SweepCommandLine {
    OptionAction action = OptionAction::Run;
    SweepSettings settings; ///< for OptionAction::Run
};

/// Parses and checks the arguments that follow "sweep", as ParseCommandLine does the plain
/// runner's, and reads the scenario file of --scenario. --scenario, --control, --set, --change
/// and --ticks are read as the plain runner reads them. Every range and value is checked before
/// anything runs, the sweep's own rules by the sweep library. The error names what is wrong.
Result<SweepCommandLine> ParseSweepCommandLine(std::span<const std::string_view> arguments);

/// The text of `mirl-sim sweep --help`, made from the option table.
std::string SweepHelpText();

/// The text of `mirl-sim sweep --list-completions`.
std::string SweepCompletionText();

} // namespace mirl
