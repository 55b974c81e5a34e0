// The charting room's costs. The run decimator is fed at every tick of a headless run with a
// picture: its share must stay a small part of a tick (about 60 ns). The live trend chart is
// drawn about 24 times a second on the thread that runs the market: its cost per update is
// ticks lost.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "live_chart_data.hpp"
#include "mirl/chart/column_decimation.hpp"
#include "mirl/chart/gauged_trends.hpp"
#include "mirl/chart/run_decimator.hpp"
#include "mirl/chart/trend_canvas.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"
#include "offscreen_benchmarks.hpp"

namespace {

using namespace mirl;

constexpr std::size_t kGauged = 12;
const QSize kLiveSize(800, 600);

/// The model variables the gauges show, panel after panel.
std::vector<double Market::*> GaugedVariables() {
    std::vector<double Market::*> variables;
    for (const TrendPanel& panel : GaugedTrendPanels()) {
        for (const TrendVariable& variable : panel.variables)
            variables.push_back(variable.value);
    }
    return variables;
}

// The decimator alone, fed rows of 12 values that change at every tick (a ring of rows made in
// advance), in a run of ten million ticks cut into 2048 columns.
void BM_RunDecimatorPush(benchmark::State& state) {
    constexpr std::size_t kRows = 4096;
    std::vector<std::array<double, kGauged>> rows(kRows);
    for (std::size_t r = 0; r < kRows; ++r) {
        for (std::size_t s = 0; s < kGauged; ++s)
            rows[r][s] = 100.0 * double(s + 1) * std::sin(0.01 * double(r) + double(s));
    }
    RunDecimator decimator({kGauged, 2048, 10'000'000, 0.001, 0.001});
    std::size_t r = 0;
    for (auto _ : state) {
        decimator.Push(rows[r].data());
        r = (r + 1) % kRows;
    }
    benchmark::DoNotOptimize(decimator.Points(0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunDecimatorPush);

void NoRedraw(void*) {}

/// A market run in for 100,000 ticks, so the figures are for the settled run.
Market SettledMarket() {
    Market market;
    market.InitModel(DefaultControlValue);
    for (int tick = 0; tick < 100'000; ++tick)
        market.Tick({&NoRedraw, nullptr});
    return market;
}

// A tick as mirl-sim runs it without a picture, and with one: the twelve gauged variables read
// straight from the market by the decimator after every tick. The ratio of the two is what a
// picture costs a long run.
void BM_Tick(benchmark::State& state) {
    Market market = SettledMarket();
    for (auto _ : state) {
        market.Tick({&NoRedraw, nullptr});
        benchmark::DoNotOptimize(market);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Tick);

void BM_TickWithPlot(benchmark::State& state) {
    Market market = SettledMarket();
    const std::vector<double Market::*> variables = GaugedVariables();
    RunDecimator decimator({variables.size(), 2048, 10'000'000, 0.001, 0.001});
    for (auto _ : state) {
        market.Tick({&NoRedraw, nullptr});
        decimator.PushWith([&](std::size_t s) { return market.*variables[s]; });
    }
    benchmark::DoNotOptimize(decimator.Points(0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickWithPlot);

// One live series of 2000 points reduced to the 650 pixel columns of a plot.
void BM_DecimateColumns(benchmark::State& state) {
    LiveChartData data(2000);
    const SeriesView series = data.chart().panels[0].strips[0].series[0].points;
    std::vector<ColumnExtremes> columns;
    for (auto _ : state) {
        DecimateColumns(series, data.chart().firstDay, data.chart().lastDay, 650, columns);
        benchmark::DoNotOptimize(columns.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_DecimateColumns)->Unit(benchmark::kMicrosecond);

// The whole live chart drawn from nothing into an 800 x 600 image, as for a PNG: 3 panels, 12
// series of 2000 points. Argument: antialiasing off (0) or on (1).
void BM_DrawTrendChart(benchmark::State& state) {
    LiveChartData data(2000);
    ChartStyle style;
    style.antialias = state.range(0) != 0;
    QImage image(kLiveSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        DrawTrendChart(painter, kLiveSize, data.chart(), style);
    }
}
BENCHMARK(BM_DrawTrendChart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The live window's update: the view slides on by one point (one dashboard redraw) and the
// canvas brings its picture up to date. Argument: points in view (20, 100, 500, 2000 for the
// last 1, 5, 25, 100 days). The counters are the frames and the single value axes drawn again,
// per update: the made-up data drifts fast against a one-day view.
void BM_TrendCanvasUpdate(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    LiveChartData data(points);
    TrendCanvas canvas(kLiveSize);
    canvas.Draw(data.chart());
    std::size_t offset = 0;
    const int framesBefore = canvas.frameDraws();
    const int axesBefore = canvas.axisDraws();
    for (auto _ : state) {
        data.SlideTo(++offset);
        benchmark::DoNotOptimize(canvas.Draw(data.chart()));
    }
    state.counters["frames"] =
        benchmark::Counter(canvas.frameDraws() - framesBefore, benchmark::Counter::kAvgIterations);
    state.counters["axes"] =
        benchmark::Counter(canvas.axisDraws() - axesBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrendCanvasUpdate)
    ->Arg(20)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return mirl::bench::RunOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
