/*
 * Checks the state that InitModel leaves in a Market before the first tick. Control values reach
 * it through a callable that maps a ControlId to a number, so the tests pass DefaultControlValue,
 * or a lambda that overrides some controls or counts the reads. Results are compared exactly,
 * because a start value is stored without rounding. The last test goes on to ApplyControlValue,
 * which scales the reserve gain where InitModel does not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "model_test_support.hpp"

namespace mirl {
namespace {

using test::Expected;
using test::StartMarket;
using test::Variable;

// Every double of the market right after InitModel with the default controls. The variables that
// InitModel leaves alone hold 0, as in a new Market.
constexpr std::array<Expected, 55> kStartValues{{
    {"Vm", 400},    {"Rm", 1000},   {"Fm", 1000},    {"Qm", 0},      {"Cm", 0},       {"Ym", 0},
    {"Ep", 200},    {"lossVm", 0},  {"refFm", 1000}, {"errFm", 0},   {"gainFm", 1},   {"invFm", 0},
    {"refVm", 500}, {"errVm", 0},   {"gainVm", 30},  {"ctrlVm", 0},  {"refRm", 1000}, {"errRm", 0},
    {"gainRm", 50}, {"ctrlRm", 0},  {"P", 10},       {"YkRatio", 0}, {"YkSet", 300},  {"w", 200},

    {"Vw", 100},    {"Rw", 1000},   {"Uw", 30},      {"buyW", 0},    {"Hw", 0},       {"lossVw", 0},
    {"spendW", 0},  {"Yw", 0},      {"refRw", 1000}, {"gainRw", 30}, {"errRw", 0},    {"workW", 0},
    {"refVw", 100}, {"gainVw", 20}, {"errVw", 0},    {"wantW", 0},

    {"Vk", 100},    {"Rk", 1000},   {"Uk", 50},      {"buyK", 0},    {"lossVk", 0},   {"spendK", 0},
    {"Yk", 0},      {"refRk", 1},   {"gainRk", 1},   {"refVk", 200}, {"gainVk", 50},  {"errVk", 0},
    {"wantK", 0},

    {"dt", 0.001},  {"days", 0},
}};

TEST(MarketInit, EveryVariableTakesItsStartValueWithDefaultControls) {
    const Market market = StartMarket();
    // An entry missing from the array of 55 would be zero-filled and have an empty name, for which
    // Variable throws, so the table cannot silently fall short of its declared size.
    for (const Expected& expected : kStartValues) {
        EXPECT_EQ(Variable(market, expected.variable), expected.value) << expected.variable;
    }
    // The opposite direction: a variable added to kMarketVariables must also get a start value
    // above, or this loop fails and names it.
    for (const MarketVariable& variable : kMarketVariables) {
        EXPECT_TRUE(std::any_of(kStartValues.begin(), kStartValues.end(),
                                [&](const Expected& e) { return e.variable == variable.name; }))
            << variable.name << " has no start value in this test";
    }
}

TEST(MarketInit, ClockAndCountdownStartSoThatTheFirstTickRedraws) {
    const Market market = StartMarket();
    EXPECT_EQ(market.days, 0.0);
    // Tick counts this down and redraws at 0 or below, so a start at 1 redraws on tick 1; a start
    // at 50 would put the first redraw off to tick 50.
    EXPECT_EQ(market.redrawCountdown, 1);
    EXPECT_EQ(market.dt, 0.001);
}

// Whatever the wage and productivity controls show, both start at the constant 200.
class WageAndProductivityAtStart : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(WageAndProductivityAtStart, Are200WhateverTheirControlsHold) {
    const std::int32_t shown = GetParam();
    Market market;
    // Overrides just the two controls that belong to w and Ep; the others keep their defaults, so
    // the start is otherwise the normal one.
    market.InitModel([shown](ControlId id) {
        return id == ControlId::Sw || id == ControlId::SEp ? shown : DefaultControlValue(id);
    });
    EXPECT_EQ(market.w, 200.0);
    EXPECT_EQ(market.Ep, 200.0);
}

INSTANTIATE_TEST_SUITE_P(ControlValues, WageAndProductivityAtStart,
                         ::testing::Values(10, 500, 0, -7, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));

TEST(MarketInit, ReadsEachOfTheFourteenStartControlsOnce) {
    std::map<ControlId, int> reads;
    Market market;
    market.InitModel([&reads](ControlId id) {
        // operator[] creates a missing count at 0 before the increment, so a control that is not
        // read has no entry, which the comparison and contains below rely on.
        ++reads[id];
        return DefaultControlValue(id);
    });

    const std::map<ControlId, int> expected{
        {ControlId::SrefVm, 1},  {ControlId::SgainVm, 1}, {ControlId::SrefRm, 1},
        {ControlId::SgainRm, 1}, {ControlId::SUw, 1},     {ControlId::SrefVw, 1},
        {ControlId::SgainVw, 1}, {ControlId::SrefRw, 1},  {ControlId::SgainRw, 1},
        {ControlId::SUk, 1},     {ControlId::SrefVk, 1},  {ControlId::SGainVk, 1},
        {ControlId::SrefRk, 1},  {ControlId::SgainRk, 1},
    };
    EXPECT_EQ(reads, expected);
    // Ties the table's readAtStart flag to what InitModel really reads: setting it for Sw, for
    // example, would fail here, because Sw is not among the fourteen.
    for (const ParameterControl& control : kControls) {
        EXPECT_EQ(reads.contains(control.id), control.readAtStart) << control.name;
    }
}

// Each start control's value lands unchanged in its own variable; the reserve gain is not divided.
TEST(MarketInit, StoresEachStartControlValueInItsVariable) {
    struct Case {
        ControlId control;
        std::string_view variable;
        std::int32_t shown;
    };
    // The fourteen values all differ, so two controls stored in each other's variables would show.
    // A double holds every int32 exactly, so even the limits can be compared without a tolerance.
    const std::array<Case, 14> cases{{
        {ControlId::SrefVm, "refVm", 100000},
        {ControlId::SgainVm, "gainVm", 99},
        {ControlId::SrefRm, "refRm", 9999},
        {ControlId::SgainRm, "gainRm", 77},
        {ControlId::SUw, "Uw", 499},
        {ControlId::SrefVw, "refVw", 998},
        {ControlId::SgainVw, "gainVw", 97},
        {ControlId::SrefRw, "refRw", 4999},
        {ControlId::SgainRw, "gainRw", 199},
        {ControlId::SUk, "Uk", -5},
        {ControlId::SrefVk, "refVk", 997},
        {ControlId::SGainVk, "gainVk", 49},
        {ControlId::SrefRk, "refRk", std::numeric_limits<std::int32_t>::max()},
        {ControlId::SgainRk, "gainRk", std::numeric_limits<std::int32_t>::min()},
    }};
    Market market;
    market.InitModel([&cases](ControlId id) {
        for (const Case& c : cases) {
            if (c.control == id) return c.shown;
        }
        return DefaultControlValue(id);
    });
    for (const Case& c : cases) {
        EXPECT_EQ(Variable(market, c.variable), static_cast<double>(c.shown)) << c.variable;
    }
}

// InitModel keeps the reserve gain's control value as it is; the change handler divides by 100,
// so setting the control back to 50 gives 0.5, not 50.
TEST(MarketInit, ReserveGainIsTheControlValueAtStartAndAHundredthAfterAChange) {
    Market market = StartMarket();
    EXPECT_EQ(market.gainRm, 50.0);

    struct Step {
        std::int32_t shown;
        double gainRm;
    };
    // The steps share one market, each overwriting the gain before it. 51 comes first to move the
    // control off 50, so the second step is a real change back.
    for (const Step step : {Step{51, 0.51}, Step{50, 0.5}, Step{100, 1.0}, Step{1, 0.01}}) {
        ApplyControlValue(market, ControlId::SgainRm, step.shown);
        EXPECT_EQ(market.gainRm, step.gainRm) << "after a change to " << step.shown;
    }
}

} // namespace
} // namespace mirl
