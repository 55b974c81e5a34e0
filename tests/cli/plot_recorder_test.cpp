#include "mirl/cli/plot_recorder.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart_pictures.hpp"
#include "mirl/chart/trend_drawing.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace mirl {
namespace {

/// A run of 1000 ticks with changes at its first tick, a group of three (one control twice) at
/// tick 301, one at tick 700 that moves no reference, and one after the last tick.
MergedRun RunWithChanges() {
    MergedRun run;
    run.ticks = 1000;
    run.changes = {
        {1, ControlId::SrefVm, "600"},   {301, ControlId::SrefVm, "700"},
        {301, ControlId::Sw, "300"},     {301, ControlId::SrefVm, "800"},
        {700, ControlId::SgainRm, "20"}, {1001, ControlId::SrefRw, "2000"},
    };
    return run;
}

/// Runs `plan` as the runner does with a chart: every tick and every change to the recorder.
PlotRecorder Recorded(const MergedRun& plan, std::vector<TrendPanel> panels,
                      std::size_t columns = 500) {
    ScenarioRun run(plan);
    PlotRecorder recorder(std::move(panels), run.market(), plan.ticks, columns);
    run.AdvanceTo(plan.ticks, recorder);
    recorder.Changed(run.market(), run.ApplyDueChanges());
    return recorder;
}

/// The market's state at the start (index 0) and after every tick, as by hand.
std::vector<Market> States(const MergedRun& plan) {
    ScenarioRun run(plan);
    std::vector<Market> states{run.market()};
    for (std::int64_t tick = 1; tick <= plan.ticks; ++tick) {
        run.AdvanceTo(tick);
        states.push_back(run.market());
    }
    return states;
}

/// The day of the state after tick `tick` on the chart's time axis: the start's day and `tick`
/// steps of the tick's length.
double DayAfter(const std::vector<Market>& states, std::int64_t tick) {
    return states.front().days + static_cast<double>(tick) * states.front().dt;
}

const ChartSeries& SeriesNamed(const TrendChart& chart, const char* name) {
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            if (strip.series.front().name == QLatin1String(name)) return strip.series.front();
        }
    }
    throw std::runtime_error(std::string("no series ") + name);
}

// Every group of changes made before one tick is one marker, on the day it is made, naming each
// control once by its caption with the text it took last; the changes after the last tick are
// marked at the end.
TEST(PlotRecorder, MarksEachTicksChangesOnce) {
    const MergedRun plan = RunWithChanges();
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    const struct {
        double day;
        const char* label;
    } expected[] = {
        {DayAfter(states, 0), "Inventory Control Ref \u2192 600"},
        {DayAfter(states, 300), "Inventory Control Ref \u2192 800; Wage, $/day \u2192 300"},
        {DayAfter(states, 699), "Reserve Control Gain \u2192 20"},
        {DayAfter(states, 1000), "Reserve Control Ref \u2192 2000"},
    };
    ASSERT_EQ(chart.markers.size(), std::size(expected));
    for (std::size_t i = 0; i < chart.markers.size(); ++i) {
        EXPECT_EQ(chart.markers[i].day, expected[i].day) << i;
        EXPECT_EQ(chart.markers[i].label, QString::fromUtf8(expected[i].label)) << i;
    }
    EXPECT_EQ(chart.firstDay, 0);
    EXPECT_DOUBLE_EQ(chart.lastDay, 1);
}

/// The value of a step line at `day` as a tick leaves it, before any change made that day: that
/// of its first point on the day, else of its last point before it.
double StepAt(const SeriesView& steps, double day) {
    const auto at = std::lower_bound(steps.days.begin(), steps.days.end(), day);
    const auto index = static_cast<std::size_t>(at - steps.days.begin());
    return at != steps.days.end() && *at == day ? steps.values[index] : steps.values[index - 1];
}

// The references, read only at the changes, are the values the market holds after every tick:
// the model moves them nowhere else. A change steps straight up or down on its day.
TEST(PlotRecorder, ReferencesStepWhereTheChangesMoveThem) {
    const MergedRun plan = RunWithChanges();
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    std::size_t references = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            const ChartSeries& series = strip.series.front();
            if (series.reference.empty()) continue;
            ++references;
            SCOPED_TRACE(series.name.toStdString());
            const double Market::*member = FindVariable("ref" + series.name.toStdString())->member;
            EXPECT_EQ(series.reference.days.front(), chart.firstDay);
            EXPECT_EQ(series.reference.days.back(), chart.lastDay);
            for (std::size_t tick = 0; tick < states.size(); ++tick) {
                const double day = DayAfter(states, static_cast<std::int64_t>(tick));
                ASSERT_EQ(StepAt(series.reference, day), states[tick].*member) << tick;
            }
        }
    }
    EXPECT_EQ(references, 7u);
    // refVm: 500 at the start, then 600 from the first tick and 800 from tick 301.
    const SeriesView refVm = SeriesNamed(chart, "Vm").reference;
    EXPECT_EQ(std::vector<double>(refVm.values.begin(), refVm.values.end()),
              (std::vector<double>{500, 600, 600, 800, 800}));
}

// Each series runs from the start state to the state after the last tick and keeps the least
// and greatest value of every tick between.
TEST(PlotRecorder, SeriesKeepTheWholeRunsExtremes) {
    MergedRun plan = RunWithChanges();
    plan.ticks = 20'000;
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels(), 100);
    const TrendChart& chart = recorder.Chart();
    std::size_t series = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            const ChartSeries& drawn = strip.series.front();
            SCOPED_TRACE(drawn.name.toStdString());
            const double Market::*member = FindVariable(drawn.name.toStdString())->member;
            const auto [least, greatest] = std::minmax_element(
                states.begin(), states.end(),
                [member](const Market& a, const Market& b) { return a.*member < b.*member; });
            const SeriesView points = drawn.points;
            EXPECT_EQ(*std::min_element(points.values.begin(), points.values.end()),
                      (*least).*member);
            EXPECT_EQ(*std::max_element(points.values.begin(), points.values.end()),
                      (*greatest).*member);
            EXPECT_EQ(points.values.front(), states.front().*member);
            EXPECT_EQ(points.values.back(), states.back().*member);
            EXPECT_EQ(points.days.front(), chart.firstDay);
            EXPECT_DOUBLE_EQ(points.days.back(), chart.lastDay);
            ++series;
        }
    }
    EXPECT_EQ(series, 12u);
}

// The memory is fixed by the variables and the columns, whatever the run's length and however
// many ticks have been taken.
TEST(PlotRecorder, MemoryDoesNotGrowWithTheTicks) {
    Market start;
    start.InitModel(DefaultControlValue);
    PlotRecorder shortRun(GaugedTrendPanels(), start, 1'000, 1024);
    PlotRecorder longRun(GaugedTrendPanels(), start, 10'000'000'000, 1024);
    EXPECT_EQ(shortRun.MemoryBytes(), longRun.MemoryBytes());
    const std::size_t before = longRun.MemoryBytes();
    Market market = start;
    for (int tick = 0; tick < 1'000'000; ++tick) {
        market.Tick();
        longRun.Ticked(market);
    }
    EXPECT_EQ(longRun.MemoryBytes(), before);
}

// A recording closed before its first tick: the start state alone, and the change made before
// the tick that never ran.
TEST(PlotRecorder, ARunOfNoTicksIsTheStartAlone) {
    MergedRun plan;
    plan.ticks = 0;
    plan.changes = {{1, ControlId::SrefVm, "900"}};
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    EXPECT_EQ(chart.firstDay, chart.lastDay);
    ASSERT_EQ(chart.markers.size(), 1u);
    EXPECT_EQ(chart.markers[0].day, chart.firstDay);
    const ChartSeries& vm = SeriesNamed(chart, "Vm");
    EXPECT_EQ(std::vector<double>(vm.points.values.begin(), vm.points.values.end()),
              std::vector<double>{400});
    EXPECT_EQ(std::vector<double>(vm.reference.values.begin(), vm.reference.values.end()),
              (std::vector<double>{500, 900}));
    // Drawn small, each strip's axis around its one value, zero for the incomes, has room.
    const QSize size(640, 480);
    const TrendLayout layout = LayoutTrendChart(size, chart);
    TrendColumns columns;
    ReduceTrend(chart, layout, ChartStyle{}, columns);
    ASSERT_EQ(columns.valueTicks.size(), 12u);
    for (const AxisTicks& ticks : columns.valueTicks)
        EXPECT_LT(ticks.low, ticks.high);
}

// Drawn, the markers stand in the pixel columns of their changes' days in every plot.
TEST(PlotRecorder, ChartShowsTheMarkersWhereTheChangesAre) {
    const MergedRun plan = RunWithChanges();
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    ChartStyle style;
    style.antialias = false;
    const QSize size(1024, 768);
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        DrawTrendChart(painter, size, chart, style);
    }
    const TrendLayout layout = LayoutTrendChart(size, chart, style);
    std::vector<int> expected;
    for (const std::int64_t tick : {0, 300, 699})
        expected.push_back(static_cast<int>(std::floor(layout.DayX(DayAfter(states, tick)))));
    // The change after the last tick stands on the plots' right edge, on their frame.
    std::size_t plots = 0;
    for (const TrendLayout::Panel& panel : layout.panels) {
        for (const QRect& plot : panel.plots) {
            const QRect inside = plot.adjusted(0, 0, -1, 0);
            EXPECT_EQ(ColumnsWith(image, inside, Exactly(style.marker)), expected);
            ++plots;
        }
    }
    EXPECT_EQ(plots, 12u);
}

} // namespace
} // namespace mirl
