/*
 * Builds a small sweep by hand and checks what the plotting code makes of it: an XY chart, a heat
 * map, measure labels and the output format read from a file name. The Sweep fixture holds a plan
 * and one number per run, and each chart test passes both to the function it checks. Since each
 * number encodes the parameter values of its run, a point that lands in the wrong place shows up
 * as a wrong value.
 */
#include "mirl/cli/plot_output.hpp"
#include "mirl/cli/sweep_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mirl/model/market_variables.hpp"

namespace mirl {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A sweep of SgainVm (given out of order) and SUk; each run's first measure is
/// 100 * SgainVm + SUk, but NaN for SgainVm 3 and SUk 50.
struct Sweep {
    SweepPlan plan;
    std::vector<double> measures; ///< the first measure of each run

    Sweep() {
        // The first parameter's values are neither rising nor falling and the second's fall, so a
        // chart that kept the plan's order would fail the tests.
        plan.parameters = {{"SgainVm", ControlId::SgainVm, nullptr, {3, 1, 2}},
                           {"SUk", ControlId::SUk, nullptr, {50, 40}}};
        plan.measures = {{MeasureKind::Settle, *FindVariable("Vm")},
                         {MeasureKind::Final, *FindVariable("P")}};
        // ValueIndex tells which value of each parameter a run uses, so the numbers follow the
        // plan's own run order and none is assumed here. Three values times two make six runs; the
        // one with SgainVm 1 and SUk 40 gets 100 * 1 + 40 = 140.
        for (std::int64_t run = 0; run < RunCount(plan.parameters); ++run) {
            const double gain = plan.parameters[0].values[ValueIndex(plan.parameters, run, 0)];
            const double used = plan.parameters[1].values[ValueIndex(plan.parameters, run, 1)];
            measures.push_back(gain == 3 && used == 50 ? kNaN : 100 * gain + used);
        }
    }

    SweepResults Results() const { return measures; }
};

// NaN compares unequal even to itself, so a plain == would reject a gap that is where it belongs.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// One line per value of the second parameter, in increasing order; each line's points in
// increasing order of the first; the first measure only.
TEST(SweepPlotTest, LinesOfTheFirstMeasureAgainstTheFirstParameter) {
    const Sweep sweep;
    const XyChart chart = SweepXyChart(sweep.plan, sweep.Results());
    EXPECT_EQ(chart.texts.title.toStdString(), "settle:Vm against SgainVm");
    EXPECT_EQ(chart.texts.xLabel.toStdString(), "SgainVm");
    EXPECT_EQ(chart.texts.yLabel.toStdString(), "settle:Vm, days");
    ASSERT_EQ(chart.lines.size(), 2U);
    EXPECT_EQ(chart.lines[0].name.toStdString(), "SUk = 40");
    EXPECT_EQ(chart.lines[1].name.toStdString(), "SUk = 50");
    for (const XyLine& line : chart.lines) {
        EXPECT_EQ(line.x, (std::vector<double>{1, 2, 3}));
    }
    EXPECT_EQ(chart.lines[0].y, (std::vector<double>{140, 240, 340}));
    // Compared one by one because the last value is NaN, which would make a whole-vector
    // comparison fail. The size is asserted first so that the indexing below stays in range.
    ASSERT_EQ(chart.lines[1].y.size(), 3U);
    EXPECT_EQ(chart.lines[1].y[0], 150);
    EXPECT_EQ(chart.lines[1].y[1], 250);
    EXPECT_TRUE(std::isnan(chart.lines[1].y[2])); // a gap
}

TEST(SweepPlotTest, OneParameterMakesOneLineNamedForTheMeasure) {
    Sweep sweep;
    sweep.plan.parameters.pop_back();
    // One number per run of the shortened plan, each equal to its SgainVm, so sorting x without
    // carrying y along would leave y as 3, 1, 2.
    sweep.measures = {3, 1, 2}; // SgainVm 3, 1, 2
    const XyChart chart = SweepXyChart(sweep.plan, sweep.Results());
    ASSERT_EQ(chart.lines.size(), 1U);
    EXPECT_EQ(chart.lines[0].name.toStdString(), "settle:Vm");
    EXPECT_EQ(chart.lines[0].x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(chart.lines[0].y, (std::vector<double>{1, 2, 3}));
}

// The chosen measure, named with its unit: days for settle, the variable's for the others, none
// for a pure number.
TEST(SweepPlotTest, TheChosenMeasureWithItsUnit) {
    Sweep sweep;
    sweep.plan.measures.push_back({MeasureKind::Mean, *FindVariable("YkRatio")});
    // The last argument is the measure's index in the plan, counted from 0: 1 picks final:P and 2
    // the mean added above. Only the texts are checked here, not the plotted values.
    const XyChart chart = SweepXyChart(sweep.plan, sweep.Results(), 1);
    EXPECT_EQ(chart.texts.title.toStdString(), "final:P against SgainVm");
    EXPECT_EQ(chart.texts.yLabel.toStdString(), "final:P, $/Goods");
    const HeatMap map = SweepHeatMap(sweep.plan, sweep.Results(), 1);
    EXPECT_EQ(map.valueLabel.toStdString(), "final:P, $/Goods");
    EXPECT_EQ(SweepHeatMap(sweep.plan, sweep.Results(), 2).valueLabel.toStdString(),
              "mean:YkRatio");
    const struct {
        MeasureKind kind;
        const char* variable;
        const char* label;
    } cases[] = {
        {MeasureKind::Settle, "Rw", "settle:Rw, days"},
        {MeasureKind::Amplitude, "Rw", "amplitude:Rw, $"},
        {MeasureKind::Min, "Hw", "min:Hw, day/day"},
        {MeasureKind::Final, "ctrlRm", "final:ctrlRm"},
        {MeasureKind::Settle, "YkRatio", "settle:YkRatio, days"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeasureLabel({c.kind, *FindVariable(c.variable)}).toStdString(), c.label);
}

// Columns for the first parameter, rows for the second, both increasing, the lowest row first.
TEST(SweepPlotTest, AHeatMapOverTheFirstTwoParameters) {
    const Sweep sweep;
    const HeatMap map = SweepHeatMap(sweep.plan, sweep.Results());
    EXPECT_EQ(map.texts.title.toStdString(), "settle:Vm over SgainVm and SUk");
    EXPECT_EQ(map.valueLabel.toStdString(), "settle:Vm, days");
    EXPECT_EQ(map.x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(map.y, (std::vector<double>{40, 50}));
    // Row by row: the first three are SUk 40 with SgainVm 1, 2, 3, the next three SUk 50. The gap
    // for SgainVm 3 and SUk 50 is therefore at index 1 * 3 + 2 = 5.
    const std::vector<double> expected{140, 240, 340, 150, 250, kNaN};
    ASSERT_EQ(map.values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_PRED2(Same, map.values[i], expected[i]) << i;
    }
}

// Letter case doesn't matter and only the end of the name counts: a folder called dir.png doesn't
// make its file a PNG, and a.svg.PNG is one. Without a known ending, dot included, there is no
// format, as for "svg" or an empty name.
TEST(SweepPlotTest, TheFormatIsTheNamesEnd) {
    for (const char* svg : {"a.svg", "A.SVG", "dir.png/b.Svg"}) {
        EXPECT_EQ(PlotFormatOf(svg), PlotFormat::Svg) << svg;
    }
    for (const char* png : {"a.png", "a.svg.PNG"}) {
        EXPECT_EQ(PlotFormatOf(png), PlotFormat::Png) << png;
    }
    for (const char* neither : {"svg", "a.svg.jpg", ".sv", ""}) {
        EXPECT_EQ(PlotFormatOf(neither), std::nullopt) << neither;
    }
}

} // namespace
} // namespace mirl
