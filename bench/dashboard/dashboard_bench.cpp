// One dashboard redraw on a 1024 x 768 raster surface (target: under 200 microseconds), and the
// two number texts it builds.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <array>

#include "mirl/dashboard/dashboard.hpp"
#include "mirl/dashboard/number_text.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/raster/raster_surface.hpp"
#include "mirl/shell/paint_backdrop.hpp"
#include "mirl/shell/window_layout.hpp"
#include "offscreen_benchmarks.hpp"

namespace {

using namespace mirl;

/// A market after `warmUpTicks` ticks from its start values, drawn once on a fresh surface.
struct Scene {
    explicit Scene(int warmUpTicks) {
        market.InitModel(DefaultControlValue);
        for (int i = 0; i < warmUpTicks; ++i)
            market.Tick();
        PaintBackdrop(surface, 1024, 768);
        dashboard.RedrawDashboard();
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            market.Tick();
    }

    Market market;
    RasterSurface surface{1024, 768, Rgb{240, 240, 240}};
    Dashboard dashboard{market, surface, EditRect, ".", 768};
};

// The redraw as the program runs it: the market advances 50 ticks between two redraws (outside
// the timing). Argument: ticks run before the first redraw, 0 for the start, when every value
// is on the move, or a long run, when most numbers stay as they were.
void BM_RedrawEvery50Ticks(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        scene.Ticks(50);
        state.ResumeTiming();
        scene.dashboard.RedrawDashboard();
    }
}
BENCHMARK(BM_RedrawEvery50Ticks)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The worst case: every number and the status text differ from every earlier redraw.
void BM_RedrawAllTextsNew(benchmark::State& state) {
    Scene scene(0);
    double step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step += 1;
        Market& m = scene.market;
        double factor = 1;
        for (double Market::*variable :
             {&Market::Vm, &Market::Rm, &Market::Fm, &Market::Ym, &Market::Vw, &Market::Rw,
              &Market::Yw, &Market::Vk, &Market::Rk, &Market::Yk}) {
            m.*variable = 0.1 * step * factor;
            factor += 1;
        }
        m.P = 0.001 * step;
        m.Hw = 0.0001 * step;
        m.days = 0.001 * step;
        state.ResumeTiming();
        scene.dashboard.RedrawDashboard();
    }
}
BENCHMARK(BM_RedrawAllTextsNew)->Unit(benchmark::kMicrosecond);

constexpr std::array<double, 6> kValues{399.5, 1000.0, 16.08, -0.04, 0.25, 12345.678};

void BM_FormatFixed(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFixed(kValues[i++ % kValues.size()], 5, 1));
    }
}
BENCHMARK(BM_FormatFixed);

void BM_FormatRatio(benchmark::State& state) {
    constexpr std::array<double, 4> kRatios{1.1, 13.1, 0.125, 2.345};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatRatio(kRatios[i++ % kRatios.size()], ","));
    }
}
BENCHMARK(BM_FormatRatio);

} // namespace

int main(int argc, char** argv) {
    return mirl::bench::RunOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
