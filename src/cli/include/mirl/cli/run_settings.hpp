#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mirl/cli/plot_recorder.hpp"
#include "mirl/model/market_variables.hpp"

#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// Everything one run of the headless runner needs: the run, put together from the scenario file
/// and the options, and where its results go. The defaults are a plain run of 1000 ticks that
/// prints every variable after the last one on standard output.
struct RunSettings {
    MergedRun run;
    /// --check-end: the end recorded in the scenario file, which the run must reach bit for bit.
    std::optional<EndState> expectedEnd;
    /// The CSV file; empty writes to standard output, or with --check-end nowhere.
    std::string outputPath;
    /// The PNG file of the dashboard after the last tick; empty draws none.
    std::string picturePath;
    /// The trend chart of the whole run, an SVG or PNG file by its name; empty draws none.
    std::string plotPath;
    /// The variables the trend chart shows; empty: the twelve gauged ones.
    std::vector<MarketVariable> plotVariables;
    /// The stretch of days and the kind of time axis the trend chart shows.
    PlotView plotView;
    int clientWidth = 1024; ///< pixels, of the dashboard's client area and of the trend chart
    int clientHeight = 768; ///< pixels, of the dashboard's client area and of the trend chart
};

} // namespace mirl
