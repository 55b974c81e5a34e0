// A run compared with the live market: run ahead to the end of the first 100 days and then with
// the market, never more than a catch-up's ticks at a time, started again when the market is;
// added to the live chart as a pale run of the same strips, with its own changes marked.
#include "mirl/app/live_comparison.hpp"

#include <gtest/gtest.h>

#include "mirl/scenario/scenario_run.hpp"

namespace mirl {
namespace {

MergedRun WithAWageRise() {
    MergedRun run;
    run.ticks = 1000;
    run.changes = {{300, ControlId::Sw, "250"}};
    return run;
}

TEST(LiveComparison, RunsAheadThenWithTheMarket) {
    LiveComparison comparison(WithAWageRise(), QStringLiteral("baseline"), GaugedTrendPanels());
    const std::int64_t step = LiveComparison::kCatchUpTicks;
    const struct {
        std::int64_t live;
        std::int64_t done; ///< where the comparison is after the call
    } calls[] = {
        {1, step},
        {51, 2 * step},
        {101, 3 * step},
        // Nineteen calls later it is at day 100, and stays there until the market passes it.
        {151, 4 * step},
    };
    for (const auto& c : calls) {
        comparison.Follow(c.live);
        EXPECT_EQ(comparison.ticksDone(), c.done) << c.live;
    }
    for (int i = 0; i < 30; ++i)
        comparison.Follow(201);
    EXPECT_EQ(comparison.ticksDone(), 100'000);
    comparison.Follow(100'050);
    EXPECT_EQ(comparison.ticksDone(), 100'050);
    comparison.Follow(100'050 + 3 * step);
    EXPECT_EQ(comparison.ticksDone(), 100'050 + step) << "a catch-up a redraw at most";

    // The market starts again: so does the comparison.
    comparison.Follow(1);
    EXPECT_EQ(comparison.ticksDone(), step);
}

TEST(LiveComparison, AddsAPaleRunOfTheSameStrips) {
    TrendHistory live;
    MergedRun plain;
    plain.ticks = 1000;
    ScenarioRun market(plain);
    for (std::int64_t tick = 1; tick <= 801; tick += 50) {
        market.AdvanceTo(tick);
        live.Sample(tick, market.market());
    }
    LiveComparison comparison(WithAWageRise(), QStringLiteral("baseline"), live.panels());
    comparison.Follow(801);
    TrendChart chart = live.Chart(1);
    comparison.AddTo(chart);
    ASSERT_EQ(chart.runs.size(), 2u);
    EXPECT_EQ(chart.runs[0].line, LineStyle::Solid);
    EXPECT_EQ(chart.runs[1].name, QStringLiteral("baseline"));
    EXPECT_EQ(chart.runs[1].line, LineStyle::Pale);
    std::size_t strips = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            ASSERT_EQ(strip.series.size(), 2u);
            EXPECT_EQ(strip.series[1].run, 1u);
            EXPECT_EQ(strip.series[1].name, strip.series[0].name);
            ++strips;
        }
    }
    EXPECT_EQ(strips, 12u);
    const ChartSeries& vm = chart.panels[0].strips[0].series[1];
    // Sampled where the market is, one catch-up ahead of it: ticks 1, 51, ... 4951.
    ASSERT_EQ(vm.points.size(), 100u);
    EXPECT_EQ(vm.points.days[1], live.days()[1]);
    ScenarioRun alone(WithAWageRise());
    alone.AdvanceTo(4951);
    EXPECT_EQ(vm.points.values.back(), alone.market().Vm);
    ASSERT_EQ(chart.markers.size(), 1u);
    EXPECT_EQ(chart.markers[0].run, 1u);
    EXPECT_EQ(chart.markers[0].label.toStdString(), "Wage, $/day \u2192 250");
}

} // namespace
} // namespace mirl
