#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string_view>

#include "model/market_variables.hpp"

namespace mirl {
namespace {

// The market's doubles in their fixed order (plant, wage-income consumer, capital-income consumer,
// clock), each with the member it names. The headless runner's columns follow this order.
constexpr std::array<MarketVariable, 55> kExpected{{
    {"Vm", &Market::Vm},           {"Rm", &Market::Rm},         {"Fm", &Market::Fm},
    {"Qm", &Market::Qm},           {"Cm", &Market::Cm},         {"Ym", &Market::Ym},
    {"Ep", &Market::Ep},           {"lossVm", &Market::lossVm}, {"refFm", &Market::refFm},
    {"errFm", &Market::errFm},     {"gainFm", &Market::gainFm}, {"invFm", &Market::invFm},
    {"refVm", &Market::refVm},     {"errVm", &Market::errVm},   {"gainVm", &Market::gainVm},
    {"ctrlVm", &Market::ctrlVm},   {"refRm", &Market::refRm},   {"errRm", &Market::errRm},
    {"gainRm", &Market::gainRm},   {"ctrlRm", &Market::ctrlRm}, {"P", &Market::P},
    {"YkRatio", &Market::YkRatio}, {"YkSet", &Market::YkSet},   {"w", &Market::w},

    {"Vw", &Market::Vw},           {"Rw", &Market::Rw},         {"Uw", &Market::Uw},
    {"buyW", &Market::buyW},       {"Hw", &Market::Hw},         {"lossVw", &Market::lossVw},
    {"spendW", &Market::spendW},   {"Yw", &Market::Yw},         {"refRw", &Market::refRw},
    {"gainRw", &Market::gainRw},   {"errRw", &Market::errRw},   {"workW", &Market::workW},
    {"refVw", &Market::refVw},     {"gainVw", &Market::gainVw}, {"errVw", &Market::errVw},
    {"wantW", &Market::wantW},

    {"Vk", &Market::Vk},           {"Rk", &Market::Rk},         {"Uk", &Market::Uk},
    {"buyK", &Market::buyK},       {"lossVk", &Market::lossVk}, {"spendK", &Market::spendK},
    {"Yk", &Market::Yk},           {"refRk", &Market::refRk},   {"gainRk", &Market::gainRk},
    {"refVk", &Market::refVk},     {"gainVk", &Market::gainVk}, {"errVk", &Market::errVk},
    {"wantK", &Market::wantK},

    {"dt", &Market::dt},           {"days", &Market::days},
}};

TEST(MarketVariables, ListsEveryDoubleOnceInTheFixedOrder) {
    ASSERT_EQ(kMarketVariables.size(), kExpected.size());
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        EXPECT_EQ(kMarketVariables[i].name, kExpected[i].name) << "column " << i;
        EXPECT_EQ(kMarketVariables[i].member, kExpected[i].member) << kExpected[i].name;
    }
    // Distinct members: a different value written through each one leaves them all distinct.
    Market market;
    double value = 1;
    for (const MarketVariable& variable : kMarketVariables)
        market.*variable.member = value++;
    std::set<double> seen;
    for (const MarketVariable& variable : kMarketVariables)
        seen.insert(market.*variable.member);
    EXPECT_EQ(seen.size(), kMarketVariables.size());
}

TEST(FindVariable, FindsEachVariableByItsExactName) {
    for (const MarketVariable& expected : kExpected) {
        const std::optional<MarketVariable> found = FindVariable(expected.name);
        ASSERT_TRUE(found.has_value()) << expected.name;
        EXPECT_EQ(found->member, expected.member) << expected.name;
    }
}

TEST(FindVariable, RejectsNamesThatAreNotExactlyAVariable) {
    for (const std::string_view name : {"", "vm", "VM", "Vm ", " Vm", "ykratio", "redrawCountdown",
                                        "startClientHeight", "SrefVm", "Vmx"}) {
        EXPECT_FALSE(FindVariable(name).has_value()) << '"' << name << '"';
    }
}

} // namespace
} // namespace mirl
