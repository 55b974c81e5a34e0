#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

#include "mirl/model/market_variables.hpp"

namespace mirl {
namespace {

// The table itself is data; what must hold of it is that each entry names a different double of
// the market under a different name, so that reading or setting a variable by name reaches
// exactly that variable.

TEST(MarketVariables, EachNameAndEachMemberIsListedOnce) {
    std::set<std::string_view> names;
    for (const MarketVariable& variable : kMarketVariables) {
        EXPECT_TRUE(names.insert(variable.name).second) << variable.name << " listed twice";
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

TEST(MarketVariables, UnitsComeFromTheModelsOwnSet) {
    const std::set<std::string_view> units{
        "",      "Goods", "$",       "Goods/day", "$/day",
        "1/day", "days",  "$/Goods", "day/day",   "Goods/day of work"};
    for (const MarketVariable& variable : kMarketVariables) {
        EXPECT_TRUE(units.contains(variable.unit)) << variable.name << ": " << variable.unit;
    }
}

TEST(FindVariable, FindsEachVariableByItsExactName) {
    for (const MarketVariable& expected : kMarketVariables) {
        const std::optional<MarketVariable> found = FindVariable(expected.name);
        ASSERT_TRUE(found.has_value()) << expected.name;
        EXPECT_EQ(found->member, expected.member) << expected.name;
    }
    // A few names checked against the members they must reach, whatever the table's order.
    EXPECT_EQ(FindVariable("Vm")->member, &Market::Vm);
    EXPECT_EQ(FindVariable("YkRatio")->member, &Market::YkRatio);
    EXPECT_EQ(FindVariable("days")->member, &Market::days);
}

TEST(FindVariable, RejectsNamesThatAreNotExactlyAVariable) {
    for (const std::string_view name : {"", "vm", "VM", "Vm ", " Vm", "ykratio", "redrawCountdown",
                                        "startClientHeight", "SrefVm", "Vmx"}) {
        EXPECT_FALSE(FindVariable(name).has_value()) << '"' << name << '"';
    }
}

} // namespace
} // namespace mirl
