// The trends' history: one point per sample, the newest kept when it is full, every column one
// contiguous span in order however often its buffers have been moved back, the chart's time span,
// and the CSV in mirl-sim's columns and numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirl/app/trend_history.hpp"

namespace mirl {
namespace {

Market MarketAt(std::int64_t tick) {
    Market market;
    market.days = static_cast<double>(tick) * 0.001;
    market.dt = 0.001;
    market.Vm = static_cast<double>(tick) + 0.5;
    market.refVm = 500;
    return market;
}

TEST(TrendHistory, KeepsTheNewestPointsInOrderInContiguousSpans) {
    const std::size_t capacity = 7;
    TrendHistory history(GaugedTrendPanels(), capacity);
    ASSERT_EQ(history.panels().size(), 3u);
    // Taken before the first sample, so the comparison at the end also covers the filling of the
    // history, not only the time after it is full.
    const std::size_t bytes = history.MemoryBytes();
    // Past the capacity many times over, so the buffers are moved back again and again.
    for (std::int64_t tick = 1; tick <= 50; ++tick) {
        history.Sample(tick, MarketAt(tick));
        const std::size_t expected =
            std::min<std::size_t>(static_cast<std::size_t>(tick), capacity);
        ASSERT_EQ(history.size(), expected);
        const auto ticks = history.ticks();
        const auto days = history.days();
        ASSERT_EQ(ticks.size(), expected);
        ASSERT_EQ(days.size(), expected);
        for (std::size_t i = 0; i < expected; ++i) {
            // Index 0 is the oldest point kept. After tick 50 with seven points, i = 0 wants 50 -
            // 6 = 44 and i = 6 wants 50.
            const std::int64_t want = tick - static_cast<std::int64_t>(expected - 1 - i);
            ASSERT_EQ(ticks[i], want) << "after tick " << tick;
            ASSERT_EQ(days[i], MarketAt(want).days);
        }
        const TrendChart chart = history.Chart(5);
        const ChartSeries& vm = chart.panels[0].strips[0].series[0];
        ASSERT_EQ(vm.name, QStringLiteral("Vm"));
        ASSERT_EQ(vm.points.size(), expected);
        ASSERT_EQ(vm.points.values.back(), MarketAt(tick).Vm);
        // Compares addresses, not values: a chart that copied the days would hold equal numbers
        // and still fail here.
        ASSERT_EQ(vm.points.days.data(), days.data()) << "the chart borrows the history's days";
        ASSERT_EQ(vm.reference.size(), expected);
        ASSERT_EQ(vm.reference.values.front(), 500);
    }
    EXPECT_EQ(history.MemoryBytes(), bytes) << "the memory never grows";
}

TEST(TrendHistory, TheChartSpansTheLastDaysOrTheFirstWhileFewerHavePassed) {
    TrendHistory history;
    EXPECT_EQ(history.capacity(), kTrendHistoryPoints);
    // Ticks are thousandths of a day. Tick 50 is day 0.05, within the first 5 days, so the chart
    // stays at 0 to 5; tick 8000 is day 8, so a span of 5 slides to 3 to 8, and a span of 100
    // starts at 0 again.
    const struct {
        std::int64_t tick;
        double span;
        double first;
        double last;
    } cases[] = {
        {50, 5, 0, 5}, {5000, 5, 0, 5}, {8000, 5, 3, 8}, {8000, 1, 7, 8}, {8000, 100, 0, 100}};
    for (const auto& c : cases) {
        // Each case starts empty, so its one sample alone settles where the chart ends.
        history.Clear();
        history.Sample(c.tick, MarketAt(c.tick));
        const TrendChart chart = history.Chart(c.span);
        EXPECT_DOUBLE_EQ(chart.firstDay, c.first) << c.tick << " " << c.span;
        EXPECT_DOUBLE_EQ(chart.lastDay, c.last) << c.tick << " " << c.span;
    }
}

// Each tick's changes are one marker, on the day the market had when they were made (after the
// tick before theirs), labelled with the controls' captions and texts; only the markers in view.
TEST(TrendHistory, MarksTheChangesInView) {
    TrendHistory history;
    // A point every 50 ticks, as the window samples: ticks 1, 51, ..., 8001.
    for (std::int64_t tick = 1; tick <= 8001; tick += 50)
        history.Sample(tick, MarketAt(tick));
    const std::vector<ScheduledChange> changes{
        {2000, ControlId::Sw, "300"},     {7052, ControlId::Sw, "2"},
        {7052, ControlId::SEp, "150"},    {7052, ControlId::Sw, "250"},
        {7120, ControlId::SrefVm, "900"}, {8002, ControlId::SgainVm, "7"},
    };
    const struct {
        double span;
        std::vector<std::pair<double, std::string>> markers;
    } cases[] = {
        {1,
         {{7.051, "Wage, $/day → 250; Productivity, Goods/$ → 150"},
          {7.119, "Inventory Control Ref → 900"},
          {8.001, "Inventory Control Gain (SgainVm) → 7"}}},
        {100,
         {{1.999, "Wage, $/day → 300"},
          {7.051, "Wage, $/day → 250; Productivity, Goods/$ → 150"},
          {7.119, "Inventory Control Ref → 900"},
          {8.001, "Inventory Control Gain (SgainVm) → 7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        const TrendChart chart = history.Chart(c.span, changes);
        ASSERT_EQ(chart.markers.size(), c.markers.size());
        for (std::size_t i = 0; i < c.markers.size(); ++i) {
            EXPECT_NEAR(chart.markers[i].day, c.markers[i].first, 1e-9) << i;
            EXPECT_EQ(chart.markers[i].label.toStdString(), c.markers[i].second) << i;
        }
    }
    EXPECT_TRUE(history.Chart(100, {}).markers.empty());
    history.Clear();
    EXPECT_TRUE(history.Chart(100, changes).markers.empty()) << "no point, no day to mark";
}

TEST(TrendHistory, TheCsvHasMirlSimsColumnsAndShortestNumbers) {
    TrendHistory history;
    // Header and members are filled in one walk over the panels, so members[i] is the variable
    // behind the i-th column after tick and days.
    std::string header = "tick,days";
    std::vector<double Market::*> members;
    for (const TrendPanel& panel : history.panels()) {
        for (const TrendVariable& variable : panel.variables) {
            header += ',' + variable.name.toStdString();
            members.push_back(variable.value);
        }
    }
    // The loop below uses the same index for members and values, so this count has to match the
    // rows of values; the assertion stops the test before an index could run past them.
    ASSERT_EQ(members.size(), 12u);
    EXPECT_EQ(history.Csv(), header + '\n');

    // Each value in the shortest text that reads back as the same double.
    const struct {
        double value;
        const char* text;
    } values[] = {{0.1, "0.1"},
                  {1e21, "1e+21"},
                  {-2.5e-300, "-2.5e-300"},
                  {3, "3"},
                  {1.0 / 3, "0.3333333333333333"},
                  {-0.0, "-0"},
                  {123456.75, "123456.75"},
                  {5e-324, "5e-324"},
                  {2.5, "2.5"},
                  {1e100, "1e+100"},
                  {-7, "-7"},
                  {0.001, "0.001"}};
    Market market = MarketAt(51);
    // Set from the literal because 51 * 0.001 need not round to the same double as 0.051, and the
    // row expects the shortest text.
    market.days = 0.051;
    std::string row = "51,0.051";
    for (std::size_t i = 0; i < members.size(); ++i) {
        market.*members[i] = values[i].value;
        row += ',';
        row += values[i].text;
    }
    history.Sample(51, market);
    EXPECT_EQ(history.Csv(), header + '\n' + row + '\n');
}

} // namespace
} // namespace mirl
