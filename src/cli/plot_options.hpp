#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/cli/plot_recorder.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

/// What the options of the trend chart (--plot and the options that shape it) have said: read
/// alike by the plain runner and the compare command, each of which puts PlotRows in its table.
struct PlotSetup {
    std::string path;                      ///< --plot; empty: no chart
    std::vector<MarketVariable> variables; ///< --plot-vars; empty: the twelve gauged ones
    PlotView view;                         ///< --plot-days, --plot-time, --plot-diff
    std::vector<std::string> shaping;      ///< the shaping options given, as "--plot-days"

    /// Refuses an option that shapes a chart when no --plot names one.
    Status Check() const;
};

/// The size of a picture given as "WxH" (--size), each side from 1 to 16384 pixels.
struct PictureSize {
    int width = 0;
    int height = 0;
};
Result<PictureSize> ReadPictureSize(std::string_view value);

/// Which command the rows are for: their help says what the chart holds.
enum class PlotRowsFor { Run, Comparison };

/// The rows of --plot, --plot-vars, --plot-days and --plot-time (and --plot-diff for a
/// comparison), filling `setup`.
std::vector<OptionRow> PlotRows(PlotSetup& setup, PlotRowsFor command);

} // namespace mirl
