// A student's trend picture, as the classroom makes it about once a second for each sector
// followed: a second of the market (24 redraws) comes into the history, then
//   BM_SectorTrendDraw     the window's thread draws the sector's picture (its chart, the live
//                          canvas's update, the copy handed to the encoder); arguments: the
//                          sector (0 the plant, 1 the wage-income, 2 the capital-income
//                          consumer) and the changes a second in the session's log (60: a class
//                          of sixty, each changing a control every second)
//   BM_SectorTrendEncode   the encoder's thread makes the PNG file of it (the bytes counter: its
//                          size)
// The history is full (100 days), the market real, run ahead of time with the controls' defaults.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mirl/app/sector_trend.hpp"
#include "mirl/app/trend_history.hpp"
#include "mirl/chart/chart_output.hpp"
#include "offscreen_benchmarks.hpp"
#include "redraw_feed.hpp"

namespace {

using namespace mirl;
using mirl::bench::kTicksPerRedraw;
using mirl::bench::RedrawFeed;

constexpr int kRedrawsASecond = 24;

/// A second more of the market in `history`, and `changes` changes of a control's text spread
/// over it in `log`.
void NextSecond(RedrawFeed& feed, TrendHistory& history, std::vector<ScheduledChange>& log,
                int changes) {
    for (int redraw = 0; redraw < kRedrawsASecond; ++redraw) {
        feed.SampleInto(history);
        const std::int64_t tick = history.ticks().back();
        for (int i = redraw * changes / kRedrawsASecond;
             i < (redraw + 1) * changes / kRedrawsASecond; ++i) {
            log.push_back({tick + 1 + i % kTicksPerRedraw, ControlId::SrefVm,
                           std::to_string(500 + 100 * (i % 5))});
        }
    }
}

void BM_SectorTrendDraw(benchmark::State& state) {
    const auto sector = static_cast<Sector>(state.range(0));
    const auto changes = static_cast<int>(state.range(1));
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    std::vector<ScheduledChange> log;
    SectorTrend trend(history, sector);
    // A minute of the class first, so that the last 25 days hold their share of changes.
    for (int second = 0; second < 60; ++second) {
        NextSecond(feed, history, log, changes);
        trend.Draw(log);
    }
    for (auto _ : state) {
        state.PauseTiming();
        NextSecond(feed, history, log, changes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(trend.Draw(log));
    }
}
BENCHMARK(BM_SectorTrendDraw)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 60})
    ->Unit(benchmark::kMicrosecond);

void BM_SectorTrendEncode(benchmark::State& state) {
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    std::vector<ScheduledChange> log;
    SectorTrend trend(history, Sector::Plant);
    NextSecond(feed, history, log, static_cast<int>(state.range(0)));
    const QImage picture = trend.Draw(log);
    QByteArray png;
    for (auto _ : state) {
        png = EncodePng(picture);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_SectorTrendEncode)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return mirl::bench::RunOffscreenBenchmarks<QApplication>(argc, argv);
}
