#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirl/cli/plot_recorder.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/merged_run.hpp"

namespace mirl {

/// Everything `mirl-sim compare` needs: the runs, each put together from its file and the
/// options, and where the results go.
struct CompareSettings {
    std::vector<MergedRun> runs;    ///< two or more
    std::vector<std::string> names; ///< one per run, all different (RunNames)
    /// Print every run's row after every `every`-th step and after the last; 0: after the last.
    std::int64_t every = 0;
    /// The variables printed, in this order.
    std::vector<MarketVariable> columns{kMarketVariables.begin(), kMarketVariables.end()};
    std::string outputPath; ///< the CSV file; empty: standard output
    std::string plotPath;   ///< the chart, an SVG or PNG file by its name; empty: none
    std::vector<MarketVariable> plotVariables; ///< empty: the twelve gauged ones
    PlotView plotView;
    int width = 1024; ///< the chart's size, pixels
    int height = 768;
};

} // namespace mirl
