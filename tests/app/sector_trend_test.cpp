// A student's trend: the sector's own panel of the trends window's chart over the last 25 days,
// with the changes marked as the trends window marks them, drawn into a picture of its sector's
// size that starts afresh with a new session.
#include "mirl/app/sector_trend.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirl/app/trend_history.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl {
namespace {

constexpr int kTicksPerRedraw = 50;

/// Samples `history` as the window does, every 50 ticks of a market run from the controls'
/// defaults, `redraws` times.
void SampleRedraws(TrendHistory& history, Market& market, std::int64_t& tick, int redraws) {
    for (int redraw = 0; redraw < redraws; ++redraw) {
        for (int i = 0; i < kTicksPerRedraw; ++i)
            market.Tick();
        tick += kTicksPerRedraw;
        history.Sample(tick, market);
    }
}

Market Started() {
    Market market;
    market.InitModel([](ControlId id) { return DefaultControlValue(id); });
    return market;
}

struct SectorCase {
    Sector sector;
    const char* title;
    std::vector<const char*> strips; ///< each strip's one series, by symbol
};

// The dashboard's panels and the gauges in each, top to bottom.
const SectorCase kSectorCases[] = {
    {Sector::Plant, "Plant", {"Vm", "Rm", "Fm", "P", "Ym"}},
    {Sector::WageConsumer, "Wage-income consumer", {"Vw", "Rw", "Hw", "Yw"}},
    {Sector::CapitalConsumer, "Capital-income consumer", {"Vk", "Rk", "Yk"}},
};

TEST(SectorTrendTest, TheChartIsTheSectorsPanelOverTheLast25DaysWithTheChangesInView) {
    TrendHistory history;
    Market market = Started();
    std::int64_t tick = 0;
    SampleRedraws(history, market, tick, 800); // 40 days
    const std::vector<ScheduledChange> changes{
        {5001, ControlId::Sw, "300"},       // day 5: before the last 25 days
        {20001, ControlId::SrefVm, "900"},  // day 20
        {30001, ControlId::SUw, "50"},      // day 30, another sector's: the same marker line
        {30001, ControlId::SrefRw, "1200"}, // the same tick: one marker
    };
    for (const SectorCase& c : kSectorCases) {
        SCOPED_TRACE(c.title);
        const TrendChart chart = SectorTrendChart(history, c.sector, changes);
        ASSERT_EQ(chart.panels.size(), 1u);
        EXPECT_EQ(chart.panels[0].title.toStdString(), c.title);
        ASSERT_EQ(chart.panels[0].strips.size(), c.strips.size());
        for (std::size_t s = 0; s < c.strips.size(); ++s) {
            ASSERT_EQ(chart.panels[0].strips[s].series.size(), 1u);
            EXPECT_EQ(chart.panels[0].strips[s].series[0].name.toStdString(), c.strips[s]);
        }
        EXPECT_NEAR(chart.lastDay, 40.0, 1e-9);
        EXPECT_NEAR(chart.firstDay, 15.0, 1e-9);
        ASSERT_EQ(chart.markers.size(), 2u);
        EXPECT_NEAR(chart.markers[0].day, 20.0, 1e-9);
        EXPECT_EQ(chart.markers[0].label.toStdString(), "Inventory Control Ref → 900");
        EXPECT_NEAR(chart.markers[1].day, 30.0, 1e-9);
        // Both consumers have these captions: the symbol says whose.
        EXPECT_EQ(chart.markers[1].label.toStdString(),
                  "Goods Used per day (SUw) → 50; Reserve Control Ref (SrefRw) → 1200");
    }
}

TEST(SectorTrendTest, APictureOfItsSectorsSizeThatStartsAfreshInANewSession) {
    for (const SectorCase& c : kSectorCases) {
        SCOPED_TRACE(c.title);
        TrendHistory history;
        Market market = Started();
        std::int64_t tick = 0;
        SectorTrend trend(history, c.sector);
        // The live canvas draws a second of the market at a time, as the classroom asks it.
        for (int second = 0; second < 10; ++second) {
            SampleRedraws(history, market, tick, 24);
            const QImage picture = trend.Draw({});
            ASSERT_EQ(picture.size(), SectorTrendSize(c.strips.size()));
        }
        // A new session: the history starts again, with another market.
        history.Clear();
        market = Started();
        market.w = 350;
        tick = 0;
        SampleRedraws(history, market, tick, 24);
        const std::vector<ScheduledChange> changes{{tick - 10, ControlId::SEp, "180"}};
        SampleRedraws(history, market, tick, 24);
        const QImage picture = trend.Draw(changes);
        const QImage fresh = SectorTrend(history, c.sector).Draw(changes);
        EXPECT_TRUE(picture == fresh) << "the new session's picture holds nothing of the old";
    }
}

} // namespace
} // namespace mirl
