#include "mirl/sweep/sweep_plan.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mirl/model/parameter_table.hpp"

namespace mirl {
namespace {

// Sets the control and leaves the member pointer null; Variable does the reverse, so a parameter
// built here names exactly one thing to vary.
SweepParameter Control(ControlId id, std::vector<double> values) {
    return {std::string(ControlOf(id).name), id, nullptr, std::move(values)};
}

SweepParameter Variable(const char* name, double Market::*member, std::vector<double> values) {
    return {name, std::nullopt, member, std::move(values)};
}

/// The values of every parameter for each run, in run order.
std::vector<std::vector<double>> Combinations(const std::vector<SweepParameter>& parameters) {
    std::vector<std::vector<double>> combinations;
    for (std::int64_t run = 0; run < RunCount(parameters); ++run) {
        std::vector<double> values;
        for (std::size_t p = 0; p < parameters.size(); ++p) {
            // ValueIndex picks parameter p's digit of the run number, as in a number whose digits
            // have different bases. With 2, 3 and 2 values, run 7 is 1 * 6 + 0 * 2 + 1, which
            // gives the indices 1, 0 and 1.
            values.push_back(parameters[p].values[ValueIndex(parameters, run, p)]);
        }
        combinations.push_back(values);
    }
    return combinations;
}

// The unsorted values 3, 1, 2 must come out as listed, so a plan that sorted them would fail here.
TEST(SweepPlanTest, TheFirstParameterVariesSlowest) {
    const std::vector<SweepParameter> parameters{
        Control(ControlId::SgainVm, {10, 20}),
        Variable("P", &Market::P, {3, 1, 2}),
        Control(ControlId::SUk, {7, 8}),
    };
    EXPECT_EQ(RunCount(parameters), 12);
    const std::vector<std::vector<double>> expected{
        {10, 3, 7}, {10, 3, 8}, {10, 1, 7}, {10, 1, 8}, {10, 2, 7}, {10, 2, 8},
        {20, 3, 7}, {20, 3, 8}, {20, 1, 7}, {20, 1, 8}, {20, 2, 7}, {20, 2, 8},
    };
    EXPECT_EQ(Combinations(parameters), expected);
}

// The product of no counts is 1, so a sweep without parameters still runs its base once. The
// expected value is a list that holds one empty list, not an empty list.
TEST(SweepPlanTest, NoParameterMeansOneRun) {
    EXPECT_EQ(RunCount({}), 1);
    EXPECT_EQ(Combinations({}), std::vector<std::vector<double>>{{}});
}

// A run is the base with each parameter put in: a control's start text as a whole number, a
// variable set after the base's start values, replacing any the base gives it.
TEST(SweepPlanTest, ARunIsTheBaseWithItsValuesPutIn) {
    SweepPlan plan;
    plan.base.ticks = 77;
    plan.base.controlTexts[Index(ControlId::SrefVm)] = "900";
    // P is set twice, so both settings have to go when the sweep sets P, while Rw stays.
    plan.base.start = {{&Market::P, 25}, {&Market::Rw, 800}, {&Market::P, 26}};
    // This change names the control being swept, yet must come through untouched: the swept value
    // replaces the start text alone.
    plan.base.changes = {{5, ControlId::SgainVm, "12"}};
    plan.parameters = {Control(ControlId::SgainVm, {-5, 40}), Variable("P", &Market::P, {0.5, 9})};

    const MergedRun run = SweepRun(plan, 2); // SgainVm 40, P 0.5
    EXPECT_EQ(run.ticks, 77);
    EXPECT_EQ(run.controlTexts[Index(ControlId::SgainVm)], "40");
    EXPECT_EQ(run.controlTexts[Index(ControlId::SrefVm)], "900");
    // The comparison depends on order: settings kept from the base come first, the swept one last.
    EXPECT_EQ(run.start, (std::vector<VariableSetting>{{&Market::Rw, 800}, {&Market::P, 0.5}}));
    EXPECT_EQ(run.changes, plan.base.changes);
    EXPECT_EQ(SweepRun(plan, 1).controlTexts[Index(ControlId::SgainVm)], "-5");
}

// The shards in order are the runs in order, each run in exactly one shard, the sizes as even as
// they can be, and an empty shard where there are more shards than runs.
TEST(SweepPlanTest, ShardsInOrderMakeUpTheRunsInOrder) {
    for (const std::int64_t runs : {1, 5, 12, 64, 1000}) {
        for (const std::int64_t shards : {1, 2, 3, 7, 64, 100}) {
            SCOPED_TRACE(std::to_string(runs) + " runs in " + std::to_string(shards));
            std::int64_t next = 0;
            // Starting least at runs and most at 0 lets the shards' own counts settle both.
            std::int64_t least = runs;
            std::int64_t most = 0;
            for (std::int64_t shard = 1; shard <= shards; ++shard) {
                const RunRange range = ShardRange(runs, shard, shards);
                // Each shard must begin where the one before it ended, which rules out gaps and
                // overlaps. An empty shard has to report that position too.
                EXPECT_EQ(range.first, next);
                next += range.count;
                least = std::min(least, range.count);
                most = std::max(most, range.count);
            }
            EXPECT_EQ(next, runs);
            // For example, 12 runs in 7 shards must split into five shards of 2 and two of 1.
            EXPECT_LE(most - least, 1);
        }
    }
    // Runs times shards is 10^14 here, so 32-bit arithmetic on that product would overflow.
    EXPECT_EQ(ShardRange(10'000'000, 10'000'000, 10'000'000).first, 9'999'999);
}

// A parameter is a control read at start or a variable; its values are what each can take.
TEST(SweepPlanTest, ParametersAndTheirValues) {
    const Result<SweepParameter> gain = ParameterNamed("SgainVm");
    ASSERT_TRUE(gain.ok());
    EXPECT_EQ(gain->control, ControlId::SgainVm);
    const Result<SweepParameter> reserve = ParameterNamed("Rw");
    ASSERT_TRUE(reserve.ok());
    EXPECT_EQ(reserve->variable, &Market::Rw);
    EXPECT_FALSE(reserve->control);

    for (const auto& [name, error] : {
             std::pair{"Sw", "Sw is not read at start, so its text changes nothing (vary the "
                             "variable w instead)"},
             std::pair{"Foo", "unknown control or variable 'Foo'"},
             std::pair{"rw", "unknown control or variable 'rw'; did you mean 'Rw'?"},
             std::pair{"SgainVk", "unknown control or variable 'SgainVk'; did you mean 'SGainVk'?"},
         }) {
        const Result<SweepParameter> parameter = ParameterNamed(name);
        ASSERT_FALSE(parameter.ok()) << name;
        EXPECT_EQ(parameter.error().what, error);
    }
}

TEST(SweepPlanTest, WindowTicks) {
    // Given days become days / dt ticks, rounded to the nearest and held between 1 and the run's
    // length: 0.0106 / 0.001 is 10.6, so 11. Without days the window is a tenth of the run,
    // rounded up. 1e300 days is more ticks than std::int64_t can hold, so the upper limit has to
    // apply before the conversion to an integer.
    const struct {
        std::optional<double> days;
        std::int64_t ticks;
        double dt;
        std::int64_t expected;
    } cases[] = {
        {std::nullopt, 1000, 0.001, 100}, // the last tenth
        {std::nullopt, 1001, 0.001, 101}, // rounded up
        {std::nullopt, 5, 0.001, 1},
        {std::nullopt, 1, 0.001, 1},
        {10, 100000, 0.001, 10000},
        {0.0104, 100000, 0.001, 10}, // to the nearest tick
        {0.0106, 100000, 0.001, 11},
        {1e-9, 100000, 0.001, 1},       // at least one tick
        {1e300, 100000, 0.001, 100000}, // at most the run
        {2, 100000, 0.5, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowTicks(c.days, c.ticks, c.dt), c.expected)
            << c.days.value_or(-1) << " days of " << c.ticks << " ticks";
    }
}

} // namespace
} // namespace mirl
