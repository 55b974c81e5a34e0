#include "mirl/sweep/sweep_execution.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "mirl/sweep/run_measurer.hpp"
#include "mirl/sweep/sweep_limits.hpp"

namespace mirl {
namespace {

using namespace std::chrono_literals;

SweepPlan Plan(std::int64_t ticks) {
    SweepPlan plan;
    plan.base.ticks = ticks;
    plan.parameters = {
        {"SgainVm", ControlId::SgainVm, nullptr, {5, 30, 60}},
        {"Rw", std::nullopt, &Market::Rw, {500, 1000, 1500, 2000}},
    };
    plan.measures = {{MeasureKind::Final, *FindVariable("Vm")},
                     {MeasureKind::Mean, *FindVariable("P")},
                     {MeasureKind::Settle, *FindVariable("Rw")}};
    return plan;
}

/// Every result of the runs `range`, in run order, taken as the execution hands them out, with
/// a window of `window` runs.
std::vector<double> ResultsOf(const SweepPlan& plan, RunRange range, int jobs,
                              std::optional<std::int64_t> window = std::nullopt) {
    SweepExecution execution(plan, range, jobs, std::stop_token(), window);
    std::vector<double> results;
    std::int64_t taken = 0;
    while (taken < range.count) {
        const std::int64_t ready = execution.WaitReady(10s);
        EXPECT_LE(ready - taken, execution.window());
        if (ready == taken && execution.ended() && execution.WaitReady(0ms) == taken) {
            ADD_FAILURE() << "the threads ended with run " << taken << " not done";
            break;
        }
        for (; taken < ready; ++taken) {
            const std::span<const double> run = execution.Results(taken);
            results.insert(results.end(), run.begin(), run.end());
        }
        execution.Release(taken);
    }
    EXPECT_TRUE(execution.Finish());
    EXPECT_EQ(execution.runsDone(), range.count);
    EXPECT_EQ(execution.ticksDone(), range.count * plan.base.ticks);
    return results;
}

// Each slot holds its own run's measures, whichever thread did it: the same bits for any number
// of threads and any window, and the same as one measurer doing the runs one after the other.
TEST(SweepExecutionTest, ResultsDoNotDependOnTheThreadsOrTheWindow) {
    const SweepPlan plan = Plan(3000);
    const RunRange all{0, RunCount(plan.parameters)};
    std::vector<double> alone;
    RunMeasurer measurer(plan.measures, plan.windowDays);
    for (std::int64_t run = 0; run < all.count; ++run) {
        std::vector<double> out(plan.measures.size());
        ASSERT_TRUE(measurer.Run(SweepRun(plan, run), out, [] { return false; }));
        alone.insert(alone.end(), out.begin(), out.end());
    }
    struct Case {
        int jobs;
        std::optional<std::int64_t> window; ///< nothing: as the budget holds
    };
    // A window of 1 is widened to two runs a thread; 5 does not divide the 12 runs.
    for (const Case& c : {Case{1, {}}, Case{2, {}}, Case{3, {}}, Case{8, {}}, Case{64, {}},
                          Case{1, 1}, Case{2, 5}, Case{3, 7}}) {
        const std::vector<double> results = ResultsOf(plan, all, c.jobs, c.window);
        ASSERT_EQ(results.size(), alone.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(results[i]),
                      std::bit_cast<std::uint64_t>(alone[i]))
                << c.jobs << " jobs, window " << c.window.value_or(0) << ", value " << i;
        }
    }
}

// The results wait only in the window: a sweep of the most runs with every measure there is holds
// what the budget allows, not a slot for each run.
TEST(SweepExecutionTest, TheMemoryDoesNotGrowWithTheRuns) {
    SweepPlan plan;
    plan.base.ticks = 1;
    plan.parameters = {{"Rm", std::nullopt, &Market::Rm, {}}};
    for (std::int64_t value = 1; value <= kMostRuns; ++value) {
        plan.parameters[0].values.push_back(static_cast<double>(value));
    }
    for (const MeasureKindName& kind : kMeasureKinds) {
        for (const MarketVariable& variable : kMarketVariables) {
            plan.measures.push_back({kind.kind, variable});
        }
    }
    for (const int jobs : {1, 64}) {
        SweepExecution execution(plan, {0, kMostRuns}, jobs, std::stop_token());
        EXPECT_LE(execution.MemoryBytes(), kRowWindowBytes) << jobs << " jobs";
        EXPECT_GE(execution.window(), 2 * jobs);
        // The slots are taken over by later runs as the first are released.
        std::int64_t taken = 0;
        while (taken < 3 * execution.window()) {
            taken = execution.WaitReady(10s);
            ASSERT_EQ(execution.Results(taken - 1).size(), plan.measures.size());
            execution.Release(taken);
        }
    }
}

TEST(SweepExecutionTest, AShardRunsItsOwnRuns) {
    const SweepPlan plan = Plan(500);
    const std::vector<double> whole = ResultsOf(plan, {0, 12}, 2);
    const std::vector<double> part = ResultsOf(plan, {5, 4}, 2);
    const auto perRun = static_cast<std::ptrdiff_t>(plan.measures.size());
    EXPECT_EQ(part, std::vector<double>(whole.begin() + 5 * perRun, whole.begin() + 9 * perRun));
    EXPECT_TRUE(ResultsOf(plan, {12, 0}, 2).empty());
}

// A stop asked from outside ends every thread within a stretch of ticks, with the runs in hand
// left undone, and so it does threads that wait for the caller to take results.
TEST(SweepExecutionTest, AStopEndsTheThreadsSoon) {
    SweepPlan plan = Plan(1'000'000'000); // hours of work
    plan.measures.pop_back();             // settle, which would keep every tick
    std::stop_source stop;
    SweepExecution execution(plan, {0, 12}, 2, stop.get_token());
    while (execution.ticksDone() == 0)
        std::this_thread::sleep_for(1ms);
    const auto asked = std::chrono::steady_clock::now();
    stop.request_stop();
    EXPECT_FALSE(execution.Finish());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_EQ(execution.runsDone(), 0);
    EXPECT_EQ(execution.WaitReady(0ms), 0);
}

TEST(SweepExecutionTest, AStopEndsTheThreadsThatWaitForRoom) {
    const SweepPlan plan = Plan(10);
    std::stop_source stop;
    // Two threads, a window of four runs, nothing taken: two runs wait for room.
    SweepExecution execution(plan, {0, 12}, 2, stop.get_token(), 4);
    while (execution.WaitReady(10s) < 4) {
    }
    EXPECT_FALSE(execution.ended());
    stop.request_stop();
    EXPECT_FALSE(execution.Finish());
    EXPECT_EQ(execution.runsDone(), 4);
}

} // namespace
} // namespace mirl
