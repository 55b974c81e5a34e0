#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model_test_support.hpp"

namespace mirl {
namespace {

using test::Member;

// The sixteen controls as the window presents them, written out in full.
struct Row {
    ControlId id;
    std::string_view name;
    std::string_view label;
    std::string_view caption;
    std::int32_t minValue;
    std::int32_t maxValue;
    std::int32_t increment;
    std::int32_t defaultValue;
    std::int32_t maxLength; // 0: none set
    std::string_view variable;
    bool storedPercent;
    bool readAtStart;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

constexpr std::array<Row, kControlCount> kRows{{
    // clang-format off
    {ControlId::Sw,      "Sw",      "LW",      " Wage, $/day",            10, 500,    10,  200,  0,    "w",      false, false},
    {ControlId::SEp,     "SEp",     "LEp",     " Productivity, Goods/$",  10, 500,    10,  200,  0,    "Ep",     false, false},
    {ControlId::SrefVm,  "SrefVm",  "LRefVm",  " Inventory Control Ref",  100, 100000, 100, 500, 0,    "refVm",  false, true},
    {ControlId::SgainVm, "SgainVm", "LgainVm", " Inventory Control Gain", 1,  100,    1,   30,   0,    "gainVm", false, true},
    {ControlId::SrefRm,  "SrefRm",  "LrefRm",  " Reserve Control Ref",    1,  10000,  100, 1000, 0,    "refRm",  false, true},
    {ControlId::SgainRm, "SgainRm", "LgainRm", " Reserve Control Gain",   1,  100,    1,   50,   0,    "gainRm", true,  true},
    {ControlId::SUw,     "SUw",     "LUw",     " Goods Used per day",     1,  500,    1,   30,   0,    "Uw",     false, true},
    {ControlId::SrefVw,  "SrefVw",  "LrefVw",  " Goods Inventory Ref",    1,  1000,   10,  100,  0,    "refVw",  false, true},
    {ControlId::SgainVw, "SgainVw", "LgainVw", " Inventory Control Gain", 1,  100,    1,   20,   0,    "gainVw", false, true},
    {ControlId::SrefRw,  "SrefRw",  "LrefRw",  " Reserve Control Ref",    1,  5000,   100, 1000, 0,    "refRw",  false, true},
    {ControlId::SgainRw, "SgainRw", "LgainRw", " Reserve Control Gain",   1,  200,    1,   30,   0,    "gainRw", false, true},
    {ControlId::SUk,     "SUk",     "LUk",     " Goods Used per day",     1,  200,    10,  50,   0,    "Uk",     false, true},
    {ControlId::SrefVk,  "SrefVk",  "LrefVk",  " Goods Inventory Ref",    1,  1000,   10,  200,  0,    "refVk",  false, true},
    {ControlId::SGainVk, "SGainVk", "LgainVk", " Inventory Control Gain", 1,  50,     1,   50,   0,    "gainVk", false, true},
    {ControlId::SrefRk,  "SrefRk",  "LRefRk",  " Reserve Control Ref",    1,  500,    100, 1,    2000, "refRk",  false, true},
    {ControlId::SgainRk, "SgainRk", "LgainRk", " Reserve Control Gain",   1,  50,     1,   1,    0,    "gainRk", false, true},
    // clang-format on
}};

class ControlRow : public ::testing::TestWithParam<Row> {};

TEST_P(ControlRow, MatchesTheWindowsControl) {
    const Row& row = GetParam();
    const ParameterControl& control = ControlOf(row.id);
    EXPECT_EQ(control.id, row.id);
    EXPECT_EQ(control.name, row.name);
    EXPECT_EQ(control.label, row.label);
    EXPECT_EQ(control.caption, row.caption);
    EXPECT_EQ(control.minValue, row.minValue);
    EXPECT_EQ(control.maxValue, row.maxValue);
    EXPECT_EQ(control.increment, row.increment);
    EXPECT_EQ(control.defaultValue, row.defaultValue);
    EXPECT_EQ(DefaultControlValue(row.id), row.defaultValue);
    EXPECT_EQ(control.maxLength, row.maxLength);
    EXPECT_EQ(control.variable, Member(row.variable)) << "sets " << row.variable;
    EXPECT_EQ(control.storedPercent, row.storedPercent);
    EXPECT_EQ(control.readAtStart, row.readAtStart);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlRow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& param) {
                             return std::string(param.param.name);
                         });

TEST(ControlTable, ListsTheControlsInWindowOrder) {
    ASSERT_EQ(kControls.size(), kRows.size());
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        EXPECT_EQ(kControls[i].name, kRows[i].name) << "position " << i;
        EXPECT_EQ(Index(kRows[i].id), i) << kRows[i].name;
    }
}

TEST(FindControl, FindsEachControlByItsExactName) {
    for (const Row& row : kRows) {
        EXPECT_EQ(FindControl(row.name), std::optional<ControlId>{row.id}) << row.name;
    }
}

TEST(FindControl, RejectsNamesThatAreNotExactlyAControls) {
    for (const std::string_view name : {"", "srefvm", "SREFVM", "SgainVk", "SGainVm", "sw",
                                        " SrefVm", "SrefVm ", "LRefVm", "refVm", "S", "SrefVmX"}) {
        EXPECT_EQ(FindControl(name), std::nullopt) << '"' << name << '"';
    }
}

// The change handler stores the value in its control's variable, a hundredth of it for the
// reserve gain only, and touches nothing else.
class ChangeHandler : public ::testing::TestWithParam<Row> {};

TEST_P(ChangeHandler, StoresTheValueInItsOwnVariableOnly) {
    const Row& row = GetParam();
    const std::int32_t values[] = {row.defaultValue,
                                   row.minValue,
                                   row.maxValue,
                                   row.maxValue + 150,
                                   -5,
                                   0,
                                   std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    for (const std::int32_t value : values) {
        Market market;
        double sentinel = 0.125;
        for (const MarketVariable& variable : kMarketVariables) {
            market.*variable.member = sentinel;
            sentinel += 1;
        }
        market.redrawCountdown = 17;
        market.startClientHeight = 600;
        const Market before = market;

        ApplyControlValue(market, row.id, value);

        const double expected =
            row.storedPercent ? static_cast<double>(value) / 100 : static_cast<double>(value);
        for (const MarketVariable& variable : kMarketVariables) {
            if (variable.name == row.variable) {
                EXPECT_EQ(market.*variable.member, expected) << variable.name << " from " << value;
            } else {
                EXPECT_EQ(market.*variable.member, before.*variable.member)
                    << variable.name << " changed by " << row.name;
            }
        }
        EXPECT_EQ(market.redrawCountdown, before.redrawCountdown);
        EXPECT_EQ(market.startClientHeight, before.startClientHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ChangeHandler, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& param) {
                             return std::string(param.param.name);
                         });

TEST(ChangeHandler, ReserveGainIsTheNearestDoubleToAHundredth) {
    struct Case {
        std::int32_t value;
        double gainRm;
    };
    for (const Case c : {Case{50, 0.5}, Case{51, 0.51}, Case{1, 0.01}, Case{100, 1.0},
                         Case{33, 0.33}, Case{-7, -0.07}}) {
        Market market;
        ApplyControlValue(market, ControlId::SgainRm, c.value);
        EXPECT_EQ(market.gainRm, c.gainRm) << c.value;
    }
}

} // namespace
} // namespace mirl
