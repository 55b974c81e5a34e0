#include "mirl/sweep/sweep_limits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirl/model/parameter_table.hpp"

namespace mirl {
namespace {

/// A plan of `ticks` ticks that measures settle of each of `settled`, and the final Vm.
SweepPlan SettlePlan(std::int64_t ticks, const std::vector<const char*>& settled) {
    SweepPlan plan;
    plan.base.ticks = ticks;
    plan.measures.push_back({MeasureKind::Final, *FindVariable("Vm")});
    for (const char* name : settled) {
        plan.measures.push_back({MeasureKind::Settle, *FindVariable(name)});
    }
    return plan;
}

// Settle keeps 16 bytes a tick of each variable it measures in each run under way: the ticks
// times the variables times the runs at a time may be 100 million at most.
TEST(SweepLimitsTest, SettleKeepsOneBudgetOverVariablesAndRunsAtATime) {
    struct Case {
        std::int64_t ticks;
        std::vector<const char*> settled;
        std::int64_t runs;
        int jobs;
        bool fits;
    };
    const Case cases[] = {
        {100'000'000, {"Vm"}, 1, 1, true},
        {100'000'001, {"Vm"}, 1, 1, false},
        {100'000'000, {"Vm"}, 64, 64, false}, // each run under way keeps its own
        {100'000'000, {"Vm"}, 1, 64, true},   // a thread without a run keeps nothing
        {1'562'500, {"Vm"}, 100, 64, true},   // 64 x 1562500 = 100 million
        {1'562'501, {"Vm"}, 100, 64, false},
        {50'000'000, {"Vm", "P"}, 2, 1, true},               // two variables of one run
        {50'000'000, {"Vm", "P"}, 2, 2, false},              // and of two runs
        {1'000'000'000'000'000'000, {"Vm"}, 2, 1024, false}, // the product passes 2^63
        {1'000'000'000'000, {}, 10, 4, true},                // nothing kept without settle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ticks) + " ticks, " + std::to_string(c.settled.size()) +
                     " variables, " + std::to_string(c.runs) + " runs, " + std::to_string(c.jobs) +
                     " jobs");
        const Status status = CheckSweepMemory(SettlePlan(c.ticks, c.settled), {0, c.runs}, c.jobs);
        EXPECT_EQ(status.ok(), c.fits) << status.error().what;
    }
    const Status refused = CheckSweepMemory(SettlePlan(100'000'000, {"Vm", "Rw"}), {0, 64}, 2);
    EXPECT_EQ(refused.error().what,
              "settle keeps every tick of the runs under way, 16 bytes a tick of each variable: "
              "100000000 ticks x 2 variables x 2 runs at a time is more than the 100000000 ticks "
              "it may keep; give fewer ticks, settle measures or --jobs");
}

TEST(SweepLimitsTest, ParameterValues) {
    struct Case {
        SweepParameter parameter;
        std::string problem; ///< empty when the values are allowed
    };
    const Case cases[] = {
        // A control takes the whole numbers of its range in the window, ends included.
        {{"SgainVm", ControlId::SgainVm, nullptr, {1, 50, 100}}, ""},
        {{"SrefVm", ControlId::SrefVm, nullptr, {100, 100000}}, ""},
        {{"SgainVm", ControlId::SgainVm, nullptr, {1, 2.5}},
         "control SgainVm takes whole numbers from 1 to 100, not 2.5"},
        {{"SgainVm", ControlId::SgainVm, nullptr, {0}},
         "control SgainVm takes whole numbers from 1 to 100, not 0"},
        {{"SgainVm", ControlId::SgainVm, nullptr, {101}},
         "control SgainVm takes whole numbers from 1 to 100, not 101"},
        {{"SrefVm", ControlId::SrefVm, nullptr, {99}},
         "control SrefVm takes whole numbers from 100 to 100000, not 99"},
        {{"SgainVm", ControlId::SgainVm, nullptr, {2147483648.0}},
         "control SgainVm takes whole numbers from 1 to 100, not 2147483648"},
        {{"P", std::nullopt, &Market::P, {0.5, 2.5}}, ""},
        {{"P", std::nullopt, &Market::P, {1, 0}},
         "P must be positive (the model divides by it), not 0"},
    };
    for (const Case& c : cases) {
        const Status status = CheckParameterValues(c.parameter);
        EXPECT_EQ(status.ok() ? "" : status.error().what, c.problem);
    }
}

TEST(SweepLimitsTest, RunCount) {
    const auto parameter = [](std::size_t count) {
        return SweepParameter{"P", std::nullopt, &Market::P, std::vector<double>(count, 1.0)};
    };
    EXPECT_TRUE(CheckRunCount({}).ok());
    EXPECT_TRUE(CheckRunCount(std::vector{parameter(10'000), parameter(1'000)}).ok());
    EXPECT_EQ(
        CheckRunCount(std::vector{parameter(10'000), parameter(1'000), parameter(2)}).error().what,
        "--vary gives 10000 x 1000 x 2 runs, more than the 10000000 a sweep may have");
    // A product past 2^63 is still more.
    EXPECT_FALSE(
        CheckRunCount(std::vector{parameter(5'000'000), parameter(5'000'000), parameter(5'000'000)})
            .ok());
}

// The window of rows waiting to be written holds what its budget holds, whatever the measures.
TEST(SweepLimitsTest, TheRowWindowFitsItsBudget) {
    for (const std::size_t measures : {std::size_t{1}, std::size_t{20}, std::size_t{330}}) {
        const std::int64_t runs = RowWindowRuns(measures);
        EXPECT_LE(static_cast<std::size_t>(runs) * (measures + 1) * sizeof(double),
                  kRowWindowBytes);
        EXPECT_GT(static_cast<std::size_t>(runs + 1) * (measures + 1) * sizeof(double),
                  kRowWindowBytes);
    }
}

} // namespace
} // namespace mirl
