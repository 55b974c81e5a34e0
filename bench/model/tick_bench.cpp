#include <benchmark/benchmark.h>

#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"

namespace {

void NoRedraw(void*) {}

// One tick of a long-running market with a redraw hook that does nothing: the model's own cost,
// including the countdown and the hook call every 50 ticks. The market is run in first, so that
// the figure is for the settled run, not the start-up transient.
void BM_Tick(benchmark::State& state) {
    mirl::Market market;
    market.InitModel(mirl::DefaultControlValue);
    const mirl::RedrawHook hook{&NoRedraw, nullptr};
    for (int tick = 0; tick < 100'000; ++tick)
        market.Tick(hook);

    for (auto _ : state) {
        market.Tick(hook);
        benchmark::DoNotOptimize(market);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Tick);

} // namespace
