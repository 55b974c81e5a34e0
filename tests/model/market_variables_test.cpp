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

// A member leads back to its entry: its name and its place in the table (the column of the
// runner's output), as the table's comment lays it out.
TEST(MarketVariables, EachMemberLeadsToItsNameAndPlace) {
    const struct {
        double Market::*member;
        std::string_view name;
        std::size_t index;
    } cases[] = {
        {&Market::Vm, "Vm", 0},        {&Market::w, "w", 23},       {&Market::Vw, "Vw", 24},
        {&Market::wantW, "wantW", 39}, {&Market::Vk, "Vk", 40},     {&Market::wantK, "wantK", 52},
        {&Market::dt, "dt", 53},       {&Market::days, "days", 54},
    };
    for (const auto& c : cases) {
        const std::optional<MarketVariable> variable = VariableOf(c.member);
        ASSERT_TRUE(variable.has_value()) << c.name;
        EXPECT_EQ(variable->name, c.name);
        EXPECT_EQ(VariableIndexOf(c.member), c.index) << c.name;
    }
    EXPECT_FALSE(VariableOf(nullptr).has_value());
    EXPECT_FALSE(VariableIndexOf(nullptr).has_value());
}

// The units the runner's output and the charts show, for the model's stocks, flows, prices and
// clock.
TEST(MarketVariables, UnitsOfStocksFlowsPricesAndTheClock) {
    const struct {
        std::string_view name;
        std::string_view unit;
    } cases[] = {
        {"Vm", "Goods"},     {"Vw", "Goods"},
        {"Rm", "$"},         {"Rk", "$"},
        {"Qm", "Goods/day"}, {"Uk", "Goods/day"},
        {"Ym", "$/day"},     {"w", "$/day"},
        {"P", "$/Goods"},    {"Ep", "Goods/day of work"},
        {"Hw", "day/day"},   {"YkRatio", ""},
        {"dt", "days"},      {"days", "days"},
    };
    for (const auto& c : cases) {
        const std::optional<MarketVariable> variable = FindVariable(c.name);
        ASSERT_TRUE(variable.has_value()) << c.name;
        EXPECT_EQ(variable->unit, c.unit) << c.name;
    }
}

// A reference and an error are measured as the variable they refer to; a gain is a pure number
// and a loss a rate per day.
TEST(MarketVariables, UnitsAgreeWithWhatAVariableIs) {
    int references = 0;
    for (const MarketVariable& variable : kMarketVariables) {
        const std::string_view name = variable.name;
        if (name.starts_with("ref") || name.starts_with("err")) {
            const std::optional<MarketVariable> referred = FindVariable(name.substr(3));
            ASSERT_TRUE(referred.has_value()) << name << " refers to no variable";
            EXPECT_EQ(variable.unit, referred->unit) << name;
            ++references;
        } else if (name.starts_with("gain")) {
            EXPECT_EQ(variable.unit, "") << name;
        } else if (name.starts_with("loss")) {
            EXPECT_EQ(variable.unit, "1/day") << name;
        }
    }
    EXPECT_GE(references, 10) << "the references and errors of the stocks and reserves";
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
