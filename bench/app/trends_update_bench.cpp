// One update of the trends window, as the main window makes it at a dashboard redraw: the
// history takes its sample, and the strip charts are brought up to date. The market is real,
// run ahead of time with the controls' defaults, so the lines move as they do in the window.
// Argument: the days shown (1, 5, 25, 100), with the history full (2000 points).
//   BM_TrendsUpdate      the sample and the canvas's drawing, which the window does on its own
//                        (target: under 200 us)
//   BM_TrendsUpdateWithChanges  the same, the session's log holding N changes a control's text
//                        in the last 100 days, each at a tick of its own (the second argument)
//   BM_TrendsUpdateCompared     the same with a run compared (LiveComparison), run along with
//                        the market, its lines added behind the live ones
//   BM_TrendsViewUpdate  the same through the widget: its Refresh and the paint of the area that
//                        changed, on the offscreen platform (no window system behind it)

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mirl/app/live_comparison.hpp"
#include "mirl/app/trend_history.hpp"
#include "mirl/app/trend_view.hpp"
#include "mirl/chart/trend_canvas.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"
#include "offscreen_benchmarks.hpp"
#include "redraw_feed.hpp"

namespace {

using namespace mirl;
using mirl::bench::kTicksPerRedraw;
using mirl::bench::RedrawFeed;

void BM_TrendsUpdate(benchmark::State& state) {
    const auto days = static_cast<double>(state.range(0));
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    TrendCanvas canvas(QSize(720, 560));
    canvas.Draw(history.Chart(days));
    for (auto _ : state) {
        feed.SampleInto(history);
        benchmark::DoNotOptimize(canvas.Draw(history.Chart(days)));
    }
}
BENCHMARK(BM_TrendsUpdate)->Arg(1)->Arg(5)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_TrendsUpdateWithChanges(benchmark::State& state) {
    const auto days = static_cast<double>(state.range(0));
    const auto count = static_cast<std::int64_t>(state.range(1));
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    // Changes spread over the days the history holds, and on as the market goes.
    std::vector<ScheduledChange> changes;
    const std::int64_t first = history.ticks().front();
    const std::int64_t gap = std::max<std::int64_t>(
        (history.ticks().back() - first) / std::max<std::int64_t>(count, 1), 1);
    for (std::int64_t tick = first; tick < first + 4 * count * gap; tick += gap)
        changes.push_back({tick, ControlId::SrefRw, std::to_string(1000 + tick % 7)});
    const auto logged = [&] {
        const std::int64_t now = history.ticks().back();
        const auto end = std::upper_bound(
            changes.begin(), changes.end(), now,
            [](std::int64_t tick, const ScheduledChange& change) { return tick < change.tick; });
        return std::span<const ScheduledChange>(changes.begin(), end);
    };
    TrendCanvas canvas(QSize(720, 560));
    canvas.Draw(history.Chart(days, logged()));
    const int frames = canvas.frameDraws();
    for (auto _ : state) {
        feed.SampleInto(history);
        benchmark::DoNotOptimize(canvas.Draw(history.Chart(days, logged())));
    }
    state.counters["frames"] =
        benchmark::Counter(canvas.frameDraws() - frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrendsUpdateWithChanges)
    ->Args({100, 10})
    ->Args({100, 100})
    ->Args({100, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMicrosecond);

void BM_TrendsUpdateCompared(benchmark::State& state) {
    const auto days = static_cast<double>(state.range(0));
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    MergedRun run;
    run.changes = {{15001, ControlId::Sw, "250"}};
    LiveComparison comparison(run, QStringLiteral("baseline"), history.panels());
    std::int64_t live = history.ticks().back();
    // Caught up with the market first, as it is a second after it was opened.
    while (comparison.ticksDone() < std::max<std::int64_t>(live, 100'000))
        comparison.Follow(live);
    TrendCanvas canvas(QSize(720, 560));
    for (auto _ : state) {
        feed.SampleInto(history);
        live += kTicksPerRedraw;
        comparison.Follow(live);
        TrendChart chart = history.Chart(days);
        comparison.AddTo(chart);
        benchmark::DoNotOptimize(canvas.Draw(chart));
    }
}
BENCHMARK(BM_TrendsUpdateCompared)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_TrendsViewUpdate(benchmark::State& state) {
    const auto days = static_cast<double>(state.range(0));
    TrendHistory history;
    RedrawFeed feed;
    feed.Fill(history);
    TrendView view([&] { return history.Chart(days); });
    view.resize(720, 560);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        feed.SampleInto(history);
        view.Refresh();
        QApplication::processEvents(); // the paint of the area that changed
    }
}
BENCHMARK(BM_TrendsViewUpdate)->Arg(1)->Arg(5)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return mirl::bench::RunOffscreenBenchmarks<QApplication>(argc, argv);
}
