/*
 * Checks the table of parameter controls, kControls, and the functions that work from it. Most
 * tests run once per row, so a new row is covered without new test code. They check that a row's
 * range and default fit together, that its name leads to the variable it sets, and that a lookup
 * by name accepts exact spellings only. ApplyControlValue is then run on markets filled with known
 * values, to show that one control changes one variable, and the reserve gain's scaling has its
 * own table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model_test_support.hpp"

namespace mirl {
namespace {

// The table is data; these are the properties the program relies on, whatever its rows say.

std::string NameOf(const ::testing::TestParamInfo<ParameterControl>& param) {
    // GoogleTest uses this as part of the test name, so control names must be unique and free of
    // spaces and punctuation.
    return std::string(param.param.name);
}

/// The name of the model variable a control sets: its own name without the "S", the first letter
/// in the variable's case ("SGainVk" sets gainVk, "Sw" sets w, "SEp" sets Ep).
std::optional<MarketVariable> VariableNamedAfter(std::string_view controlName) {
    const std::string_view rest = controlName.substr(1);
    for (const MarketVariable& variable : kMarketVariables) {
        // The size test comes first and guards the rest: for a control named just "S", rest is
        // empty, no named variable matches its length, and rest[0] is not reached. Only the first
        // letter ignores case; "GainVk" finds gainVk, but "gainvk" would not.
        if (variable.name.size() == rest.size() && variable.name.substr(1) == rest.substr(1) &&
            std::tolower(static_cast<unsigned char>(variable.name[0])) ==
                std::tolower(static_cast<unsigned char>(rest[0]))) {
            return variable;
        }
    }
    return std::nullopt;
}

class ControlRow : public ::testing::TestWithParam<ParameterControl> {};

TEST_P(ControlRow, IsAWorkableSpinControl) {
    const ParameterControl& control = GetParam();
    EXPECT_LT(control.minValue, control.maxValue);
    EXPECT_GT(control.increment, 0);
    EXPECT_GE(control.defaultValue, control.minValue);
    EXPECT_LE(control.defaultValue, control.maxValue);
    // DefaultControlValue is what InitModel is given for a normal start, so it has to agree with
    // the row.
    EXPECT_EQ(DefaultControlValue(control.id), control.defaultValue);
    EXPECT_GE(control.maxLength, 0);
    EXPECT_TRUE(control.name.starts_with('S'));
    EXPECT_TRUE(control.label.starts_with('L'));
    EXPECT_TRUE(control.caption.starts_with(' ')) << "every caption begins with one space";
}

TEST_P(ControlRow, SetsTheModelVariableItIsNamedAfter) {
    const ParameterControl& control = GetParam();
    const std::optional<MarketVariable> variable = VariableNamedAfter(control.name);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(variable.has_value()) << control.name << " names no model variable";
    EXPECT_EQ(control.variable, variable->member) << control.name << " sets another variable";
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlRow, ::testing::ValuesIn(kControls), NameOf);

TEST(ControlTable, NamesLabelsAndVariablesAreEachUsedOnce) {
    std::set<std::string_view> names;
    std::set<std::string_view> labels;
    // Pointers to members can be compared for equality but have no order, so they cannot go into a
    // std::set like the names; a linear count does the same job.
    std::vector<double Market::*> variables;
    for (const ParameterControl& control : kControls) {
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
        EXPECT_TRUE(labels.insert(control.label).second) << control.label;
        EXPECT_EQ(std::count(variables.begin(), variables.end(), control.variable), 0)
            << control.name << " sets a variable another control sets";
        variables.push_back(control.variable);
    }
}

TEST(FindControl, FindsEachControlByItsExactName) {
    for (const ParameterControl& control : kControls) {
        EXPECT_EQ(FindControl(control.name), std::optional<ControlId>{control.id}) << control.name;
    }
    EXPECT_EQ(FindControl("SrefVm"), std::optional<ControlId>{ControlId::SrefVm});
    EXPECT_EQ(FindControl("SGainVk"), std::optional<ControlId>{ControlId::SGainVk});
}

// Near misses of real names: other case, spaces at either end, the variable's own name, a bare
// prefix and an extra letter. SgainVk is wrong because that one control is spelled SGainVk.
TEST(FindControl, RejectsNamesThatAreNotExactlyAControls) {
    for (const std::string_view name : {"", "srefvm", "SREFVM", "SgainVk", "SGainVm", "sw",
                                        " SrefVm", "SrefVm ", "LRefVm", "refVm", "S", "SrefVmX"}) {
        EXPECT_EQ(FindControl(name), std::nullopt) << '"' << name << '"';
    }
}

// The change handler stores the value in its control's variable, a hundredth of it for the
// reserve gain only (whose values are the table below), and touches nothing else.
class ChangeHandler : public ::testing::TestWithParam<ParameterControl> {};

TEST_P(ChangeHandler, StoresTheValueInItsOwnVariableOnly) {
    const ParameterControl& control = GetParam();
    const bool hundredth = control.id == ControlId::SgainRm;
    // Values outside the control's range, such as maxValue + 150 and -5, are stored as they are:
    // the handler does not clamp.
    const std::int32_t values[] = {control.defaultValue,
                                   control.minValue,
                                   control.maxValue,
                                   control.maxValue + 150,
                                   -5,
                                   0,
                                   std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    for (const std::int32_t value : values) {
        Market market;
        double sentinel = 0.125;
        for (const MarketVariable& variable : kMarketVariables) {
            // Distinct values 0.125, 1.125, 2.125 and so on make a write to a wrong variable
            // visible. The fraction cannot equal a whole number or a hundredth of one, so the
            // variable being set is sure to change, even when the new value is 0.
            market.*variable.member = sentinel;
            sentinel += 1;
        }
        // An arbitrary value, neither 1 nor 50, so that a handler that restarted the redraw
        // countdown would be caught.
        market.redrawCountdown = 17;
        const Market before = market;

        ApplyControlValue(market, control.id, value);

        for (const MarketVariable& variable : kMarketVariables) {
            if (variable.member == control.variable) {
                if (!hundredth) {
                    EXPECT_EQ(market.*variable.member, value) << variable.name << " from " << value;
                } else {
                    // Here it is enough that the reserve gain changed; its exact values are
                    // checked in the test below.
                    EXPECT_NE(market.*variable.member, before.*variable.member) << variable.name;
                }
            } else {
                EXPECT_EQ(market.*variable.member, before.*variable.member)
                    << variable.name << " changed by " << control.name;
            }
        }
        EXPECT_EQ(market.redrawCountdown, before.redrawCountdown);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ChangeHandler, ::testing::ValuesIn(kControls), NameOf);

TEST(ChangeHandler, ReserveGainIsTheNearestDoubleToAHundredth) {
    struct Case {
        std::int32_t value;
        double gainRm;
    };
    // Each literal is the double nearest its decimal, so exact equality demands a correctly
    // rounded quotient; multiplying by 0.01 could miss by the last bit. The lowest int32 is
    // written as -2147483647 - 1 because 2147483648 does not fit an int, and braces forbid
    // narrowing.
    for (const Case c : {Case{50, 0.5}, Case{51, 0.51}, Case{1, 0.01}, Case{100, 1.0},
                         Case{33, 0.33}, Case{-7, -0.07}, Case{0, 0.0}, Case{250, 2.5},
                         Case{2147483647, 21474836.47}, Case{-2147483647 - 1, -21474836.48}}) {
        Market market;
        ApplyControlValue(market, ControlId::SgainRm, c.value);
        EXPECT_EQ(market.gainRm, c.gainRm) << c.value;
    }
}

} // namespace
} // namespace mirl
