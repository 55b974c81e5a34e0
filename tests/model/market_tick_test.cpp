/*
 * Runs Market::Tick from the default start state and pins down the numbers it produces. The first
 * two ticks are compared with the shared table kFirstTwoTicks, then the timing of the redraw hook
 * is checked, then single ticks from an altered state push values against their limits. Those edge
 * cases are data: a setup function alters the market, one tick runs, and the listed variables are
 * compared. Purchases are paid at the price held before the tick, so expected amounts use the
 * start price 10 even where P itself ends at 20. A last test covers the extended-precision
 * remainder in Rk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "first_ticks.hpp"
#include "mirl/model/extended.hpp"
#include "model_test_support.hpp"

namespace mirl {
namespace {

using test::StartMarket;
using test::Variable;

/// One expected value after a tick: exact when `tolerance` is 0, else within that absolute
/// distance.
struct Check {
    std::string_view variable;
    double value;
    double tolerance = 0;
};

void ExpectChecks(const Market& market, const std::vector<Check>& checks) {
    for (const Check& check : checks) {
        const double actual = Variable(market, check.variable);
        // Zero selects EXPECT_EQ, so a case that leaves out the tolerance demands the very same
        // double, not a close one.
        if (check.tolerance == 0) {
            EXPECT_EQ(actual, check.value) << check.variable;
        } else {
            EXPECT_NEAR(actual, check.value, check.tolerance) << check.variable;
        }
    }
}

/// The value rounded to ten significant digits, as text.
std::string TenDigits(double value) {
    char text[32];
    // One digit before the point and nine after it make ten. The conditional turns -0.0 into 0.0,
    // which would otherwise print with a minus sign and differ from a plain zero. The longest
    // finite result, such as -1.234567890e+308, takes 17 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%.9e", value == 0 ? 0.0 : value);
    return text;
}

// The first two ticks from the start state (the shared table). The reserve gain matters only from
// the second tick on, where errRm is -5: ctrlRm is -0.05 x gainRm and YkRatio 1.1 + 0.05 x gainRm.
// The gain is the start value 50, or set through the control's change handler (value / 100).
struct ReserveGainCase {
    std::string name;
    std::int32_t changedTo; ///< the SgainRm value handed to the change handler; 0 for none
    double gainRm;
    double ctrlRmSecondTick;
    double ykRatioSecondTick;
};

Market StartWith(const ReserveGainCase& c) {
    Market market = StartMarket();
    // Must come after InitModel, which would overwrite the gain with the control's start value.
    // Since 0 means no change, a case cannot ask for a change to 0 itself.
    if (c.changedTo != 0) ApplyControlValue(market, ControlId::SgainRm, c.changedTo);
    EXPECT_EQ(market.gainRm, c.gainRm);
    return market;
}

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const ReserveGainCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstTicks : public ::testing::TestWithParam<ReserveGainCase> {};

/// A row's value after the second tick for the case's reserve gain.
double SecondTick(const test::TickValues& row, const ReserveGainCase& c) {
    if (!row.steeredByReserveGain) return row.tick2;
    if (row.variable == "ctrlRm") return c.ctrlRmSecondTick;
    if (row.variable == "YkRatio") return c.ykRatioSecondTick;
    // Reached if the shared table marks another row as steered by the reserve gain. Such a row
    // needs its own field in ReserveGainCase and a branch above; the failure does not stop the
    // test, so a value must still be returned.
    ADD_FAILURE() << "no value for " << row.variable << " with the reserve gain " << c.gainRm;
    return row.tick2;
}

// One column serves all three gains because Rm starts at its reference of 1000: errRm is 0 on this
// tick, and any gain times 0 leaves ctrlRm at 0.
TEST_P(FirstTicks, FirstTickGivesTheseExactValues) {
    Market market = StartWith(GetParam());
    market.Tick();
    for (const test::TickValues& row : test::kFirstTwoTicks) {
        EXPECT_EQ(Variable(market, row.variable), row.tick1) << row.variable;
    }
    EXPECT_EQ(market.redrawCountdown, 50);
}

TEST_P(FirstTicks, SecondTickGivesTheseValuesToTenDigits) {
    const ReserveGainCase& c = GetParam();
    Market market = StartWith(c);
    market.Tick();
    market.Tick();
    for (const test::TickValues& row : test::kFirstTwoTicks) {
        EXPECT_EQ(TenDigits(Variable(market, row.variable)), TenDigits(SecondTick(row, c)))
            << row.variable;
    }
    EXPECT_EQ(market.redrawCountdown, 49);
}

std::string ReserveGainName(const ::testing::TestParamInfo<ReserveGainCase>& param) {
    return param.param.name;
}

// For control_50 the gain is 0.5, so ctrlRm is -0.05 x 0.5 = -0.025 and YkRatio is 1.1 + 0.025 =
// 1.125. GoogleTest builds test names from the case names, which must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ReserveGains, FirstTicks,
                         ::testing::Values(ReserveGainCase{"start_value_50", 0, 50, -2.5, 3.6},
                                           ReserveGainCase{"control_50", 50, 0.5, -0.025, 1.125},
                                           ReserveGainCase{"control_100", 100, 1, -0.05, 1.15}),
                         ReserveGainName);

// The redraw hook runs on ticks 1, 51, 101, ... after the clock advance and before the countdown
// starts again at 50.
struct RedrawLog {
    // Not owned; the market must outlive the ticks that use this log.
    const Market* market = nullptr;
    int tick = 0;
    std::vector<int> ticks;
    std::vector<double> days;
    std::vector<std::int32_t> countdowns;
};

void RecordRedraw(void* context) {
    auto& log = *static_cast<RedrawLog*>(context);
    log.ticks.push_back(log.tick);
    log.days.push_back(log.market->days);
    log.countdowns.push_back(log.market->redrawCountdown);
}

TEST(RedrawCadence, HookRunsEvery50TicksFromTheFirstAfterTheClockAdvance) {
    Market market = StartMarket();
    RedrawLog log;
    log.market = &market;
    // The loop counts in the log's own field, so the hook can record the number of the tick it
    // runs in.
    for (log.tick = 1; log.tick <= 150; ++log.tick) {
        market.Tick({&RecordRedraw, &log});
        if (log.tick == 1) {
            EXPECT_EQ(market.redrawCountdown, 50);
        } else if (log.tick == 2) {
            EXPECT_EQ(market.redrawCountdown, 49);
        } else if (log.tick == 50) {
            EXPECT_EQ(market.redrawCountdown, 1);
        }
    }
    EXPECT_EQ(log.ticks, (std::vector<int>{1, 51, 101}));
    ASSERT_FALSE(log.days.empty());
    EXPECT_EQ(log.days.front(), 0.001);
    // The hook sees the spent countdown, before it goes back to 50; a reset moved ahead of the
    // hook would log 50 and fail.
    for (const std::int32_t countdown : log.countdowns)
        EXPECT_LE(countdown, 0);
}

TEST(RedrawCadence, HookSeesTheStateOfItsOwnTick) {
    struct Seen {
        double Vm = 0;
        double P = 0;
        const Market* market = nullptr;
    } seen;
    Market market = StartMarket();
    seen.market = &market;
    // A lambda without captures converts to the plain function pointer the hook needs, so its data
    // has to travel through the context pointer.
    market.Tick({[](void* context) {
                     auto& s = *static_cast<Seen*>(context);
                     s.Vm = s.market->Vm;
                     s.P = s.market->P;
                 },
                 &seen});
    // The capital consumer wants 5000 $/day and pays 10 each, so it buys 500 goods/day; over dt =
    // 0.001 that takes 0.5 from the stock of 400. The old 400 here would mean that the hook ran
    // too early.
    EXPECT_EQ(seen.Vm, 399.5);
    EXPECT_EQ(seen.P, 20.0);
}

TEST(RedrawCadence, NullHookKeepsTheCadenceAndTheState) {
    Market withHook = StartMarket();
    Market withoutHook = StartMarket();
    int calls = 0;
    const RedrawHook counting{[](void* context) { ++*static_cast<int*>(context); }, &calls};
    for (int tick = 1; tick <= 120; ++tick) {
        withHook.Tick(counting);
        withoutHook.Tick();
        // Fatal, so that the loop stops at the first tick that differs instead of reporting all
        // the later ones too.
        ASSERT_EQ(withoutHook.redrawCountdown, withHook.redrawCountdown) << "tick " << tick;
    }
    // Ticks 1, 51 and 101 fall within the 120; the next redraw would be tick 151.
    EXPECT_EQ(calls, 3);
    for (const MarketVariable& variable : kMarketVariables) {
        EXPECT_EQ(withoutHook.*variable.member, withHook.*variable.member) << variable.name;
    }
}

// One tick from the start state with a few variables or controls changed first.
struct EdgeCase {
    std::string name;
    void (*setup)(Market&);
    std::vector<Check> expected;
};

void PrintTo(const EdgeCase& edgeCase, std::ostream* os) {
    *os << edgeCase.name;
}

class OneTickEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(OneTickEdgeCase, GivesTheExpectedValues) {
    Market market = StartMarket();
    // The setup has to follow InitModel, which would undo it, and precede the tick, whose limits
    // it is meant to reach.
    GetParam().setup(market);
    market.Tick();
    ExpectChecks(market, GetParam().expected);
}

// "Up to rounding" for a result that a reserve limit drives to 0.
constexpr double kRounding = 1e-12;

// ctrlVm is errVm x gainVm / 100 and the price is 1 + ctrlVm, held between 0.1 and 20. With Vm at
// 504 that is -4 x 30 / 100 = -1.2, so -0.2 becomes 0.1. At 503, 1 - 0.9 falls just under 0.1 in
// binary, and the floor makes it exact.
const std::vector<EdgeCase> kPriceCases{
    {"negative_price_stored_as_floor",
     [](Market& m) { m.Vm = 504; },
     {{"errVm", -4}, {"ctrlVm", -1.2}, {"P", 0.1}}},
    {"price_just_below_floor", [](Market& m) { m.Vm = 503; }, {{"ctrlVm", -0.9}, {"P", 0.1}}},
    {"price_above_floor_kept", [](Market& m) { m.Vm = 502; }, {{"P", 0.4, 1e-15}}},
    {"price_of_exactly_20_kept",
     [](Market& m) { ApplyControlValue(m, ControlId::SgainVm, 19); },
     {{"ctrlVm", 19}, {"P", 20}}},
    {"price_below_cap_kept",
     [](Market& m) { ApplyControlValue(m, ControlId::SgainVm, 18); },
     {{"P", 19}}},
    {"price_of_31_capped", [](Market&) {}, {{"ctrlVm", 30}, {"P", 20}}},
};

// ctrlRm is errRm x gainRm / 100, held between -12 and 1, and YkRatio is 1.1 - ctrlRm. A shortage
// of 10 gives 10 x 50 / 100 = 5, cut to 1, so the ratio is 0.1; an excess of 100 gives -50, raised
// to -12, so it is 13.1.
const std::vector<EdgeCase> kReserveControlCases{
    {"reserve_short_caps_control_at_1",
     [](Market& m) { m.Rm = 990; },
     {{"errRm", 10}, {"ctrlRm", 1}, {"YkRatio", 0.1}}},
    {"reserve_high_floors_control_at_minus_12",
     [](Market& m) { m.Rm = 1100; },
     {{"errRm", -100}, {"ctrlRm", -12}, {"YkRatio", 13.1}}},
    // 1.1 - 0.5 is worked out with extended intermediates, so YkRatio is the double nearest 0.6.
    {"reserve_gain_from_control_0_5",
     [](Market& m) {
         ApplyControlValue(m, ControlId::SgainRm, 50);
         m.Rm = 900;
     },
     {{"errRm", 100}, {"ctrlRm", 0.5}, {"YkRatio", 0.6}}},
};

// workW is errRw x gainRw / 100, and Hw holds it between 0 and 0.67. At 990 that is 10 x 30 / 100
// = 3, cut to 0.67; Yw and Qm are then 0.67 x 200 = 134.
const std::vector<EdgeCase> kHoursCases{
    {"hours_capped",
     [](Market& m) { m.Rw = 990; },
     {{"errRw", 10}, {"workW", 3}, {"Hw", 0.67}, {"Yw", 134}, {"Qm", 134}}},
    {"hours_below_cap",
     [](Market& m) { m.Rw = 999; },
     {{"workW", 0.3}, {"Hw", 0.3}, {"Yw", 60}, {"Qm", 60}}},
    {"no_work_wanted_above_reference",
     [](Market& m) { m.Rw = 1500; },
     {{"errRw", -500}, {"workW", 0}, {"Hw", 0}, {"Yw", 0}, {"Qm", 0}}},
};

const std::vector<EdgeCase> kReserveLimitCases{
    // The income of 0.3 is credited before the limit: spending is cut to 1.3 / dt.
    {"capital_reserve_limit",
     [](Market& m) { m.Rk = 1; },
     {{"Yk", 0},
      {"wantK", 5000},
      {"spendK", 1300},
      {"buyK", 130},
      {"Vk", 100.08},
      {"Rk", 0, kRounding}}},
    {"wage_reserve_limit",
     [](Market& m) {
         // The wage of 134 x 0.001 is credited first, so 1.134 is there to spend and the limit is
         // 1134 a day. At price 10 that buys 113.4; less the use of 30, the inventory gains 83.4 x
         // 0.001 = 0.0834.
         m.Rw = 1;
         m.Vw = 0;
     },
     {{"workW", 299.7},
      {"Hw", 0.67},
      {"Yw", 134},
      {"wantW", 2000},
      {"spendW", 1134, kRounding},
      {"buyW", 113.4, kRounding},
      {"Vw", 0.0834, kRounding},
      {"Rw", 0, kRounding}}},
};

// A stock of 0.001 allows 0.001 / dt = 1 goods/day, or 10 $/day at price 10. Each consumer is cut
// against the whole stock, not what the other leaves, so two of them bring Ym to 20 while Vm ends
// at 0. With Rw at or above its reference, nothing is produced to refill it.
const std::vector<EdgeCase> kStockLimitCases{
    {"capital_consumer_takes_the_whole_stock",
     [](Market& m) { m.Vm = 0.001; },
     {{"spendK", 10}, {"buyK", 1}, {"spendW", 0}, {"Ym", 10}, {"Vm", 0}}},
    {"both_consumers_cut_to_the_stock",
     [](Market& m) {
         m.Vm = 0.001;
         m.Vw = 0;
         m.Rw = 2000;
     },
     {{"spendK", 10},
      {"buyK", 1},
      {"wantW", 2000},
      {"spendW", 10},
      {"buyW", 1},
      {"Ym", 20},
      {"Vm", 0}}},
    {"empty_stock_sells_nothing",
     [](Market& m) { m.Vm = 0; },
     {{"spendK", 0}, {"buyK", 0}, {"Ym", 0}, {"Vk", 99.95}, {"Vm", 0}}},
};

const std::vector<EdgeCase> kPlantCases{
    {"plant_reserve_floored_at_0",
     [](Market& m) {
         // The low Rw makes for full hours and the high Vk stops capital purchases, so costs run
         // with no sales: 134 + 13.4 = 147.4 a day takes 0.1474 from a reserve of 0.01, and the
         // floor applies.
         m.Rm = 0.01;
         m.Rw = 900;
         m.Vk = 300;
     },
     {{"Hw", 0.67},
      {"Yw", 134},
      {"ctrlRm", 1},
      {"YkRatio", 0.1},
      {"YkSet", 13.4},
      {"Yk", 13.4},
      {"Ym", 0},
      {"Cm", 147.4},
      {"Rm", 0}}},
    {"investment_from_a_low_fund",
     [](Market& m) { m.Fm = 500; },
     {{"errFm", 500}, {"invFm", 5}, {"Fm", 500.005}, {"Rm", 1004.995}}},
};

// Use exceeds stock plus purchases. For wages, 0.99999 x 20 / 10 buys 1.99998 a day against a use
// of 30; for capital, 0.99 x 50 / 10 buys 4.95 against 50, so 0.01 + 0.00495 - 0.05 is below 0.
const std::vector<EdgeCase> kInventoryFloorCases{
    {"wage_inventory_floored_at_0",
     [](Market& m) {
         ApplyControlValue(m, ControlId::SrefVw, 1);
         m.Vw = 0.00001;
     },
     {{"errVw", 0.99999, 1e-15}, {"buyW", 1.99998, 1e-14}, {"Vw", 0}}},
    {"capital_inventory_floored_at_0",
     [](Market& m) {
         ApplyControlValue(m, ControlId::SrefVk, 1);
         m.Vk = 0.01;
     },
     {{"errVk", 0.99}, {"buyK", 4.95, 1e-14}, {"Vk", 0}}},
};

std::string EdgeCaseName(const ::testing::TestParamInfo<EdgeCase>& param) {
    return param.param.name;
}

// The six tables share one test body; the distinct prefixes keep their instantiations apart and
// can be used to filter a run.
INSTANTIATE_TEST_SUITE_P(Price, OneTickEdgeCase, ::testing::ValuesIn(kPriceCases), EdgeCaseName);
INSTANTIATE_TEST_SUITE_P(ReserveControl, OneTickEdgeCase, ::testing::ValuesIn(kReserveControlCases),
                         EdgeCaseName);
INSTANTIATE_TEST_SUITE_P(Hours, OneTickEdgeCase, ::testing::ValuesIn(kHoursCases), EdgeCaseName);
INSTANTIATE_TEST_SUITE_P(ReserveLimit, OneTickEdgeCase, ::testing::ValuesIn(kReserveLimitCases),
                         EdgeCaseName);
INSTANTIATE_TEST_SUITE_P(StockLimit, OneTickEdgeCase, ::testing::ValuesIn(kStockLimitCases),
                         EdgeCaseName);
INSTANTIATE_TEST_SUITE_P(Plant, OneTickEdgeCase, ::testing::ValuesIn(kPlantCases), EdgeCaseName);
INSTANTIATE_TEST_SUITE_P(InventoryFloor, OneTickEdgeCase, ::testing::ValuesIn(kInventoryFloorCases),
                         EdgeCaseName);

// After the capital consumer's reserve limit, Rk is 1.3 - 1300 x dt. The double 0.001 is a little
// above 1/1000 and the double 1.3 a little above 1.3; with the product held at extended precision
// the difference of the two excesses survives as 5 x 2^-58 (about 1.7347e-17). In plain double the
// product rounds to the double 1.3 and Rk is exactly 0.
TEST(ReserveLimit, CapitalReserveKeepsTheExtendedPrecisionRemainder) {
    Market market = StartMarket();
    market.Rk = 1;
    market.Tick();
    if constexpr (kExtendedIsX87) {
        EXPECT_NE(market.Rk, 0.0);
        EXPECT_NEAR(market.Rk, 1.7347e-17, 0.0001e-17);
        // ldexp builds 5 x 2^-58 exactly, with no rounded decimal literal in between.
        EXPECT_EQ(market.Rk, std::ldexp(5.0, -58));
    } else {
        EXPECT_EQ(market.Rk, 0.0);
    }
}

} // namespace
} // namespace mirl
