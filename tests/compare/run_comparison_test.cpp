// Runs compared on the same steps: each pair's first differing step, variable and values, found
// exactly, as stepping the two runs by hand and comparing every variable after every tick finds
// them; the runs' states are those of the runs alone.
#include "mirl/compare/run_comparison.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace mirl {
namespace {

constexpr std::int64_t kTicks = 3000;

MergedRun Base() {
    MergedRun run;
    run.ticks = kTicks;
    return run;
}

MergedRun WithChanges(std::vector<ScheduledChange> changes) {
    MergedRun run = Base();
    run.changes = std::move(changes);
    return run;
}

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

/// The first step after which `a` and `b` differ, by hand: both stepped one tick at a time and
/// every variable compared after every tick.
Parting ByHand(const MergedRun& a, const MergedRun& b, std::int64_t ticks) {
    ScenarioRun first(a);
    ScenarioRun second(b);
    Parting parting;
    for (std::int64_t step = 0; step <= ticks; ++step) {
        first.AdvanceTo(step);
        second.AdvanceTo(step);
        for (std::size_t v = 0; v < kMarketVariables.size(); ++v) {
            const double x = first.market().*kMarketVariables[v].member;
            const double y = second.market().*kMarketVariables[v].member;
            if (SameBits(x, y)) continue;
            parting.step = step;
            parting.day = first.market().days;
            parting.variable = v;
            parting.firstValue = x;
            parting.secondValue = y;
            return parting;
        }
    }
    return parting;
}

void ExpectSameParting(const Parting& found, const Parting& expected) {
    ASSERT_EQ(found.step, expected.step);
    if (!expected.step) return;
    EXPECT_EQ(kMarketVariables[found.variable].name, kMarketVariables[expected.variable].name);
    EXPECT_TRUE(SameBits(found.day, expected.day));
    EXPECT_TRUE(SameBits(found.firstValue, expected.firstValue));
    EXPECT_TRUE(SameBits(found.secondValue, expected.secondValue));
}

/// Counts what a watcher is shown.
struct CountingWatcher {
    std::int64_t steps = 0;
    std::vector<std::size_t> changesPerRun = std::vector<std::size_t>(2, 0);
    void Changed(std::size_t run, const Market&, std::span<const ScheduledChange> changes) {
        changesPerRun[run] += changes.size();
    }
    void Ticked(const RunComparison&) { ++steps; }
};

struct Case {
    const char* name;
    MergedRun second;
    std::optional<std::int64_t> step; ///< where the runs must part; none: identical
    const char* variable = "";        ///< the first variable that differs there, when known
};

std::vector<Case> Cases() {
    MergedRun computedOnly = Base();
    computedOnly.start = {{&Market::errVm, 5}}; // the first tick computes it afresh
    MergedRun startText = Base();
    startText.controlTexts[Index(ControlId::SrefVm)] = "600";
    return {
        {"identical", Base(), std::nullopt},
        {"a change at one tick", WithChanges({{1234, ControlId::Sw, "250"}}), 1234},
        {"a change before the first tick", WithChanges({{1, ControlId::SrefVm, "900"}}), 1},
        {"the text a control holds already", WithChanges({{500, ControlId::Sw, "200"}}),
         std::nullopt},
        {"typed and typed back before one tick",
         WithChanges({{800, ControlId::SgainVm, "3"}, {800, ControlId::SgainVm, "30"}}),
         std::nullopt},
        {"a start value the first tick recomputes", computedOnly, 0, "errVm"},
        {"a start text", startText, 0, "refVm"},
        {"a parameter no tick reads", WithChanges({{700, ControlId::SrefRk, "300"}}), 700, "refRk"},
        {"a change after the last tick", WithChanges({{kTicks + 1, ControlId::Sw, "250"}}),
         std::nullopt},
    };
}

TEST(RunComparison, FindsWhereTwoRunsPartAsSteppingThemByHandDoes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<MergedRun> runs{Base(), c.second};
        const Parting expected = ByHand(runs[0], runs[1], kTicks);
        ASSERT_EQ(expected.step, c.step) << "the case itself";
        if (c.step && *c.variable != '\0') {
            EXPECT_EQ(kMarketVariables[expected.variable].name, c.variable);
        }

        RunComparison plain(runs);
        plain.AdvanceTo(kTicks / 3); // in two calls, as a caller printing rows makes them
        plain.AdvanceTo(kTicks);
        ASSERT_EQ(plain.partings().size(), 1u);
        ExpectSameParting(plain.partings()[0], expected);

        RunComparison watched(runs);
        CountingWatcher watcher;
        watched.AdvanceTo(kTicks, watcher);
        ExpectSameParting(watched.partings()[0], expected);
        EXPECT_EQ(watcher.steps, kTicks) << "every step once";
        std::size_t dueInRun = 0;
        for (const ScheduledChange& change : c.second.changes)
            dueInRun += change.tick <= kTicks ? 1 : 0;
        EXPECT_EQ(watcher.changesPerRun[1], dueInRun);

        // Each run is where it would be alone, bit for bit.
        for (std::size_t r = 0; r < runs.size(); ++r) {
            ScenarioRun alone(runs[r]);
            alone.AdvanceTo(kTicks);
            for (const MarketVariable& variable : kMarketVariables) {
                ASSERT_TRUE(
                    SameBits(plain.market(r).*variable.member, alone.market().*variable.member))
                    << variable.name;
                ASSERT_TRUE(
                    SameBits(watched.market(r).*variable.member, alone.market().*variable.member))
                    << variable.name;
            }
        }
        EXPECT_EQ(plain.ticksDone(), kTicks);
    }
}

// With three runs every pair is compared, in the order (0, 1), (0, 2), (1, 2); a pair that has
// parted keeps its first parting.
TEST(RunComparison, ComparesEveryPairOfSeveralRuns) {
    const std::vector<MergedRun> runs{
        WithChanges({{2000, ControlId::Sw, "250"}}),
        WithChanges({{2000, ControlId::Sw, "250"}, {2500, ControlId::SUw, "40"}}),
        WithChanges({{100, ControlId::SEp, "210"}}),
    };
    RunComparison comparison(runs);
    comparison.AdvanceTo(kTicks);
    const std::span<const Parting> partings = comparison.partings();
    ASSERT_EQ(partings.size(), 3u);
    const std::pair<std::size_t, std::size_t> pairs[] = {{0, 1}, {0, 2}, {1, 2}};
    const std::optional<std::int64_t> steps[] = {2500, 100, 100};
    for (std::size_t i = 0; i < partings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(partings[i].first, pairs[i].first);
        EXPECT_EQ(partings[i].second, pairs[i].second);
        EXPECT_EQ(partings[i].step, steps[i]);
        ExpectSameParting(partings[i], ByHand(runs[pairs[i].first], runs[pairs[i].second], kTicks));
    }
}

// A run alone has no pair: it runs as ScenarioRun runs it.
TEST(RunComparison, OneRunHasNoPairs) {
    const std::vector<MergedRun> runs{WithChanges({{10, ControlId::Sw, "300"}})};
    RunComparison comparison(runs);
    comparison.AdvanceTo(100);
    EXPECT_TRUE(comparison.partings().empty());
    ScenarioRun alone(runs[0]);
    alone.AdvanceTo(100);
    EXPECT_EQ(comparison.market(0).w, alone.market().w);
    EXPECT_EQ(comparison.market(0).Vm, alone.market().Vm);
}

} // namespace
} // namespace mirl
