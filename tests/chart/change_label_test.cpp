// A marker's label: each control changed before one tick by its caption and the text it took.
#include "mirl/chart/change_label.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirl {
namespace {

TEST(ChangeLabel, NamesEachControlByItsCaptionWithItsLastText) {
    const struct {
        const char* name;
        std::vector<ControlText> changes;
        const char* label;
    } cases[] = {
        {"one", {{ControlId::Sw, "250"}}, "Wage, $/day \u2192 250"},
        {"typed digit by digit",
         {{ControlId::SrefVm, "7"}, {ControlId::SrefVm, "70"}, {ControlId::SrefVm, "700"}},
         "Inventory Control Ref \u2192 700"},
        {"two, in the order of the first change",
         {{ControlId::SEp, "300"}, {ControlId::SgainRw, "60"}, {ControlId::SEp, "310"}},
         "Productivity, Goods/$ \u2192 310; Reserve Control Gain \u2192 60"},
        {"the text as typed", {{ControlId::SUk, "12abc"}}, "Goods Used per day \u2192 12abc"},
        {"an emptied control", {{ControlId::SGainVk, ""}}, "Inventory Control Gain \u2192 "},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeLabel(c.changes).toStdString(), std::string(c.label));
    }
}

// The scenarios' changes, or any with a control and a text, give the same label.
TEST(ChangeLabel, TakesAnyChangeWithAControlAndAText) {
    struct Typed {
        ControlId control;
        std::string text;
        int tick;
    };
    const std::vector<Typed> typed{{ControlId::SrefRk, "5", 3}, {ControlId::Sw, "90", 3}};
    EXPECT_EQ(ChangeLabelOf(std::span<const Typed>(typed)).toStdString(),
              "Reserve Control Ref \u2192 5; Wage, $/day \u2192 90");
}

} // namespace
} // namespace mirl
