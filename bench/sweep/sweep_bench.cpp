#include <benchmark/benchmark.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_run.hpp"
#include "mirl/sweep/sweep_execution.hpp"

// 64 runs of 100,000 ticks, SgainVm from 1 to 64: done by hand, one ScenarioRun after the other
// in one thread, against the same runs as a sweep on one and on two threads. Times are wall-clock
// (the sweep's own threads do the work) with the CPU time of the whole process beside them.

namespace {

constexpr std::int64_t kRuns = 64;
constexpr std::int64_t kTicks = 100'000;

mirl::SweepPlan Plan(std::string_view measure) {
    mirl::SweepPlan plan;
    plan.base.ticks = kTicks;
    mirl::SweepParameter gain{"SgainVm", mirl::ControlId::SgainVm, nullptr, {}};
    for (std::int64_t value = 1; value <= kRuns; ++value) {
        gain.values.push_back(static_cast<double>(value));
    }
    plan.parameters.push_back(gain);
    const std::size_t colon = measure.find(':');
    plan.measures.push_back({*mirl::FindMeasureKind(measure.substr(0, colon)),
                             *mirl::FindVariable(measure.substr(colon + 1))});
    return plan;
}

/// The runs by hand: each started and run to its end in one go, its final Vm taken, on a thread
/// of their own as a sweep's runs are. (On the main thread the same loop took from 331 to 448 ms
/// from one build to the next, with nothing changed in it: where the run's state and code happen
/// to lie matters that much, so the comparison is made on equal terms.)
void BM_PlainRuns(benchmark::State& state) {
    const mirl::SweepPlan plan = Plan("final:Vm");
    for (auto _ : state) {
        std::thread worker([&plan] {
            double sum = 0;
            for (std::int64_t gain = 1; gain <= kRuns; ++gain) {
                mirl::MergedRun run = plan.base;
                run.controlTexts[mirl::Index(mirl::ControlId::SgainVm)] = std::to_string(gain);
                mirl::ScenarioRun scenario(run);
                scenario.AdvanceTo(kTicks);
                sum += scenario.market().Vm;
            }
            benchmark::DoNotOptimize(sum);
        });
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kRuns * kTicks);
}
BENCHMARK(BM_PlainRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

/// The same runs as a sweep on `state.range(0)` threads, measured as `measure`.
void Sweep(benchmark::State& state, std::string_view measure) {
    const mirl::SweepPlan plan = Plan(measure);
    const auto jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        mirl::SweepExecution execution(plan, {0, kRuns}, jobs, std::stop_token());
        double sum = 0;
        for (std::int64_t taken = 0; taken < kRuns;) {
            const std::int64_t ready = execution.WaitReady(std::chrono::seconds(1));
            for (; taken < ready; ++taken)
                sum += execution.Results(taken).front();
            execution.Release(taken);
        }
        if (!execution.Finish()) state.SkipWithError("the sweep stopped");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRuns * kTicks);
}

void BM_SweepFinal(benchmark::State& state) {
    Sweep(state, "final:Vm");
}
BENCHMARK(BM_SweepFinal)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The window's measures watch the last tenth of each run tick by tick; settle keeps every tick.
void BM_SweepMean(benchmark::State& state) {
    Sweep(state, "mean:Vm");
}
BENCHMARK(BM_SweepMean)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_SweepSettle(benchmark::State& state) {
    Sweep(state, "settle:Vm");
}
BENCHMARK(BM_SweepSettle)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
