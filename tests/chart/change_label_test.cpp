// A marker's label: each control changed before one tick by its caption (and its name where the
// caption is shared) and the text it took.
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
         "Productivity, Goods/$ \u2192 310; Reserve Control Gain (SgainRw) \u2192 60"},
        {"the text as typed", {{ControlId::SUk, "12abc"}}, "Goods Used per day (SUk) \u2192 12abc"},
        {"an emptied control",
         {{ControlId::SGainVk, ""}},
         "Inventory Control Gain (SGainVk) \u2192 "},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeLabel(c.changes).toStdString(), std::string(c.label));
    }
}

// A caption that two or three sectors' controls share is followed by the control's name, so that
// the label says whose it is; a caption of one control alone is not.
TEST(ChangeLabel, NamesTheControlWhereItsCaptionIsShared) {
    const struct {
        ControlId control;
        const char* label;
    } cases[] = {
        {ControlId::Sw, "Wage, $/day \u2192 1"},
        {ControlId::SEp, "Productivity, Goods/$ \u2192 1"},
        {ControlId::SrefVm, "Inventory Control Ref \u2192 1"},
        {ControlId::SgainVm, "Inventory Control Gain (SgainVm) \u2192 1"},
        {ControlId::SrefRm, "Reserve Control Ref (SrefRm) \u2192 1"},
        {ControlId::SgainRm, "Reserve Control Gain (SgainRm) \u2192 1"},
        {ControlId::SUw, "Goods Used per day (SUw) \u2192 1"},
        {ControlId::SrefVw, "Goods Inventory Ref (SrefVw) \u2192 1"},
        {ControlId::SgainVw, "Inventory Control Gain (SgainVw) \u2192 1"},
        {ControlId::SrefRw, "Reserve Control Ref (SrefRw) \u2192 1"},
        {ControlId::SgainRw, "Reserve Control Gain (SgainRw) \u2192 1"},
        {ControlId::SUk, "Goods Used per day (SUk) \u2192 1"},
        {ControlId::SrefVk, "Goods Inventory Ref (SrefVk) \u2192 1"},
        {ControlId::SGainVk, "Inventory Control Gain (SGainVk) \u2192 1"},
        {ControlId::SrefRk, "Reserve Control Ref (SrefRk) \u2192 1"},
        {ControlId::SgainRk, "Reserve Control Gain (SgainRk) \u2192 1"},
    };
    for (const auto& c : cases) {
        const std::vector<ControlText> change{{c.control, "1"}};
        EXPECT_EQ(ChangeLabel(change).toStdString(), std::string(c.label));
    }
    const std::vector<ControlText> sectors{
        {ControlId::SrefRm, "900"}, {ControlId::SrefRw, "2000"}, {ControlId::SrefRk, "3"}};
    EXPECT_EQ(ChangeLabel(sectors).toStdString(),
              "Reserve Control Ref (SrefRm) \u2192 900; Reserve Control Ref (SrefRw) \u2192 2000; "
              "Reserve Control Ref (SrefRk) \u2192 3");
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
              "Reserve Control Ref (SrefRk) \u2192 5; Wage, $/day \u2192 90");
}

} // namespace
} // namespace mirl
