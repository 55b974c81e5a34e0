#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "mirl/chart/heat_map.hpp"
#include "mirl/chart/xy_chart.hpp"
#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/gui_platform.hpp"
#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {

/// The measure a chart draws of every run of a sweep, by run number: all a chart draws.
using SweepResults = std::span<const double>;

/// The measure's name with its unit, as a chart's axis or colour scale names it: "settle:Vm,
/// days", "final:P, $/Goods", "mean:YkRatio".
QString MeasureLabel(const Measure& measure);

/// Measure `measure` (by its place among the plan's measures) against the first varied
/// parameter, one line per value of the second varied parameter if there is one, each line's
/// points in increasing order of the first. A settle that never happens leaves a gap.
XyChart SweepXyChart(const SweepPlan& plan, SweepResults results, std::size_t measure = 0);

/// Measure `measure` over the first two varied parameters, the first across, the second up.
HeatMap SweepHeatMap(const SweepPlan& plan, SweepResults results, std::size_t measure = 0);

/// The sweep's chart of --plot, kWidth x kHeight pixels: an SVG or PNG file by the end of its name
/// (PlotFormatOf). Qt is started only here.
class SweepPlotOutput {
public:
    static constexpr int kWidth = 800;  ///< pixels
    static constexpr int kHeight = 600; ///< pixels

    SweepPlotOutput(std::string path, bool heatMap);
    ~SweepPlotOutput();
    SweepPlotOutput(const SweepPlotOutput&) = delete;
    SweepPlotOutput& operator=(const SweepPlotOutput&) = delete;

    /// Starts Qt, then opens the file; called before the sweep begins and before any other
    /// output is opened. Throws Failure naming the file and the reason.
    void Prepare();

    /// Draws the chart of every run's results of measure `measure` and writes it to the file;
    /// the target is not touched until the file is committed.
    void Render(const SweepPlan& plan, SweepResults results, std::size_t measure = 0);

    AtomicFile& file() { return file_; }

private:
    std::string path_;
    bool heatMap_;
    std::optional<GuiPlatform> gui_;
    AtomicFile file_;
};

} // namespace mirl
