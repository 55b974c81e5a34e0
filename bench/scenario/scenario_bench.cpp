#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_recorder.hpp"
#include "mirl/scenario/scenario_run.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace {

mirl::Scenario Opening() {
    mirl::Scenario opening;
    for (const mirl::ParameterControl& control : mirl::kControls) {
        opening.controls[mirl::Index(control.id)] = std::to_string(control.defaultValue);
    }
    return opening;
}

/// One change recorded: the block formatted and written. `path` is where the recording goes:
/// /dev/null for the program's own cost, a file for the file system's too.
void RecordChanges(benchmark::State& state, const std::string& path) {
    mirl::ScenarioRecorder recorder;
    if (const mirl::Status started = recorder.Start(path, Opening()); !started) {
        state.SkipWithError(started.error().Text().c_str());
        return;
    }
    std::int64_t ticks = 0;
    for (auto _ : state) {
        if (!recorder.RecordChange(ticks, mirl::ControlId::SrefVm, "1200")) {
            state.SkipWithError(recorder.error().c_str());
            break;
        }
        ticks += 7;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordChangeToNull(benchmark::State& state) {
    RecordChanges(state, "/dev/null");
}
BENCHMARK(BM_RecordChangeToNull);

void BM_RecordChangeToFile(benchmark::State& state) {
    std::string directory = "/tmp/mirl-scenario-bench.XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string path = directory + "/recording.toml";
    RecordChanges(state, path);
    unlink(path.c_str());
    rmdir(directory.c_str());
}
// A bounded count keeps the file at some megabytes.
BENCHMARK(BM_RecordChangeToFile)->Iterations(200'000);

/// Reading back a recording of 10000 changes with its end.
void BM_ParseLongRecording(benchmark::State& state) {
    mirl::Scenario scenario = Opening();
    for (std::int64_t i = 0; i < 10'000; ++i) {
        scenario.changes.push_back({i * 10 + 1, mirl::ControlId::SrefVm, std::to_string(i)});
    }
    scenario.end = mirl::EndState{100'000, {}};
    const std::string text = mirl::FormatScenario(scenario);
    for (auto _ : state) {
        mirl::Result<mirl::Scenario> result = mirl::ParseScenario(text, "bench.toml");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseLongRecording)->Unit(benchmark::kMillisecond);

/// A replay of 10 million ticks with a change of SrefVm every 1000 ticks.
mirl::MergedRun LongReplay() {
    mirl::MergedRun plan;
    plan.ticks = 10'000'000;
    for (std::int64_t tick = 1000; tick <= plan.ticks; tick += 1000) {
        plan.changes.push_back({tick, mirl::ControlId::SrefVm, tick % 2000 == 0 ? "500" : "600"});
    }
    return plan;
}

// Ticks of a replay taken `state.range(0)` at a time: 1 for a caller that looks at the market
// after every tick (a parameter sweep), 1000 for the runner printing a row now and then. Beside
// BM_Tick it shows what the run loop and the changes add to the model's own cost.
void BM_ScenarioRunTicks(benchmark::State& state) {
    const std::int64_t stride = state.range(0);
    const mirl::MergedRun plan = LongReplay();
    auto run = std::make_unique<mirl::ScenarioRun>(plan);
    for (auto _ : state) {
        if (run->ticksDone() + stride > plan.ticks) {
            state.PauseTiming();
            run = std::make_unique<mirl::ScenarioRun>(plan);
            state.ResumeTiming();
        }
        run->AdvanceTo(run->ticksDone() + stride);
        benchmark::DoNotOptimize(run->market());
    }
    state.SetItemsProcessed(state.iterations() * stride);
}
BENCHMARK(BM_ScenarioRunTicks)->Arg(1)->Arg(1000);

} // namespace
