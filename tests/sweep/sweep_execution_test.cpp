#include "mirl/sweep/sweep_execution.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <thread>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "mirl/sweep/run_measurer.hpp"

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

/// Every result of the runs `range`, in run order, taken as the execution hands them out.
std::vector<double> ResultsOf(const SweepPlan& plan, RunRange range, int jobs) {
    const std::atomic<bool> stop{false};
    SweepExecution execution(plan, range, jobs, stop);
    std::vector<double> results;
    std::int64_t taken = 0;
    while (taken < range.count) {
        const std::int64_t ready = execution.WaitReady(10s);
        for (; taken < ready; ++taken) {
            const std::span<const double> run = execution.Results(taken);
            results.insert(results.end(), run.begin(), run.end());
        }
    }
    EXPECT_TRUE(execution.Finish());
    EXPECT_EQ(execution.runsDone(), range.count);
    EXPECT_EQ(execution.ticksDone(), range.count * plan.base.ticks);
    return results;
}

// Each slot holds its own run's measures, whichever thread did it: the same bits for any number
// of threads, and the same as one measurer doing the runs one after the other.
TEST(SweepExecutionTest, ResultsDoNotDependOnTheThreads) {
    const SweepPlan plan = Plan(3000);
    const RunRange all{0, RunCount(plan.parameters)};
    std::vector<double> alone;
    RunMeasurer measurer(plan.measures, plan.windowDays);
    for (std::int64_t run = 0; run < all.count; ++run) {
        std::vector<double> out(plan.measures.size());
        ASSERT_TRUE(measurer.Run(SweepRun(plan, run), out, [] { return false; }));
        alone.insert(alone.end(), out.begin(), out.end());
    }
    for (const int jobs : {1, 2, 3, 8, 64}) {
        const std::vector<double> results = ResultsOf(plan, all, jobs);
        ASSERT_EQ(results.size(), alone.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(results[i]),
                      std::bit_cast<std::uint64_t>(alone[i]))
                << jobs << " jobs, value " << i;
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

// A stop set from outside ends every thread within a stretch of ticks, with the runs in hand
// left undone.
TEST(SweepExecutionTest, AStopEndsTheThreadsSoon) {
    SweepPlan plan = Plan(1'000'000'000); // hours of work
    plan.measures.pop_back();             // settle, which would keep every tick
    std::atomic<bool> stop{false};
    SweepExecution execution(plan, {0, 12}, 2, stop);
    while (execution.ticksDone() == 0)
        std::this_thread::sleep_for(1ms);
    const auto asked = std::chrono::steady_clock::now();
    stop.store(true);
    EXPECT_FALSE(execution.Finish());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_EQ(execution.runsDone(), 0);
    EXPECT_EQ(execution.WaitReady(0ms), 0);
}

} // namespace
} // namespace mirl
