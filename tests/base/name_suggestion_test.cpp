// The name a user most likely meant, for "did you mean" after an unknown name.
#include "mirl/base/name_suggestion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace mirl {
namespace {

TEST(NameSuggestionTest, TheNearestControlOrVariableOrNone) {
    const struct {
        std::string given;
        std::span<const std::string_view> names;
        std::string nearest; ///< empty: none
    } cases[] = {
        // Equal but for case comes first, whatever else is near.
        {"SgainVk", ControlNames(), "SGainVk"},
        {"srefvm", ControlNames(), "SrefVm"},
        {"SREFRK", ControlNames(), "SrefRk"},
        {"p", VariableNames(), "P"},
        // One edit for a short name: a character dropped, added, changed, two swapped.
        {"SUww", ControlNames(), "SUw"},
        {"SgainV", ControlNames(), ""}, // SgainVm and SgainVw are as near
        {"SgainVmm", ControlNames(), "SgainVm"},
        {"SgianVm", ControlNames(), "SgainVm"},
        {"SrefVx", ControlNames(), ""}, // SrefVm, SrefVw and SrefVk are as near
        {"Rmm", VariableNames(), "Rm"},
        {"dyas", VariableNames(), "days"}, // a swap is one edit
        {"Yq", VariableNames(), ""},       // two characters: only a difference of case
        {"Zt", VariableNames(), ""},       // though dt is one edit away
        {"Hww", VariableNames(), "Hw"},
        {"dayz", VariableNames(), "days"},
        // Two edits from six characters on.
        {"refVmmm", VariableNames(), "refVm"},
        {"YkRatoi", VariableNames(), "YkRatio"},
        {"YxRxtoo", VariableNames(), ""}, // three
        {"Foo", VariableNames(), ""},
        {"", ControlNames(), ""},
        {"redrawCountdown", VariableNames(), ""},
        // Controls and variables together.
        {"Sw", ParameterNames(), "Sw"},
        {"gainvm", ParameterNames(), "gainVm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearestName(c.given, c.names).value_or(""), c.nearest) << c.given;
    }
}

TEST(NameSuggestionTest, AVeryLongNameGetsNone) {
    const std::string given(1'000'000, 'S');
    EXPECT_FALSE(NearestName(given, ControlNames()));
}

TEST(NameSuggestionTest, TheMessageEndsWithTheSuggestion) {
    EXPECT_EQ(UnknownName("control", "SgainVk", ControlNames(), " in --control SgainVk=5"),
              "unknown control 'SgainVk' in --control SgainVk=5; did you mean 'SGainVk'?");
    EXPECT_EQ(UnknownName("variable", "Foo", VariableNames()), "unknown variable 'Foo'");
    EXPECT_EQ(DidYouMean("settel", std::array<std::string_view, 2>{"final", "settle"}),
              "; did you mean 'settle'?");
}

TEST(NameSuggestionTest, TheNameListsHoldEveryControlAndVariableOnce) {
    EXPECT_EQ(ControlNames().size(), 16U);
    EXPECT_EQ(VariableNames().size(), 55U);
    EXPECT_EQ(ParameterNames().size(), 71U);
    for (const std::string_view name : {"Sw", "SEp", "SGainVk", "SgainRk"}) {
        EXPECT_NE(std::find(ControlNames().begin(), ControlNames().end(), name),
                  ControlNames().end())
            << name;
    }
    for (const std::string_view name : {"Vm", "YkRatio", "dt", "days"}) {
        EXPECT_NE(std::find(VariableNames().begin(), VariableNames().end(), name),
                  VariableNames().end())
            << name;
    }
}

} // namespace
} // namespace mirl
