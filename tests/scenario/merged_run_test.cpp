#include "mirl/scenario/merged_run.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mirl/model/parameter_table.hpp"

namespace mirl {
namespace {

std::vector<std::string_view> Names(const std::vector<MarketVariable>& variables) {
    std::vector<std::string_view> names;
    for (const MarketVariable& variable : variables)
        names.push_back(variable.name);
    return names;
}

struct TicksCase {
    std::string name;
    std::optional<std::int64_t> fileRun;
    std::optional<std::int64_t> fileEnd;
    std::optional<std::int64_t> options;
    std::int64_t ticks;
};

TEST(MergedRunTest, TheTickCountComesFromTheOptionsThenRunThenEnd) {
    const TicksCase cases[] = {
        {"nothing", std::nullopt, std::nullopt, std::nullopt, kDefaultRunTicks},
        {"the file's end", std::nullopt, 4321, std::nullopt, 4321},
        {"an end before the first tick", std::nullopt, 0, std::nullopt, 0},
        {"the file's run over its end", 300, 4321, std::nullopt, 300},
        {"the options over all", 300, 4321, 20, 20},
        {"the options over the end", std::nullopt, 4321, 20, 20},
    };
    for (const TicksCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario file;
        file.run.ticks = c.fileRun;
        if (c.fileEnd) file.end = EndState{*c.fileEnd, {}};
        Scenario options;
        options.run.ticks = c.options;
        EXPECT_EQ(MergeRun(file, options).ticks, c.ticks);
    }
}

TEST(MergedRunTest, TheOptionsPrintingOverrideTheFiles) {
    Scenario file;
    file.run.every = 10;
    file.run.vars = {{*FindVariable("Vm"), *FindVariable("P")}};
    EXPECT_EQ(MergeRun(file, {}).every, 10);
    EXPECT_EQ(Names(MergeRun(file, {}).columns), (std::vector<std::string_view>{"Vm", "P"}));

    Scenario options;
    options.run.every = 3;
    options.run.vars = {{*FindVariable("days")}};
    EXPECT_EQ(MergeRun(file, options).every, 3);
    EXPECT_EQ(Names(MergeRun(file, options).columns), (std::vector<std::string_view>{"days"}));

    const MergedRun plain = MergeRun({}, {});
    EXPECT_EQ(plain.every, 0);
    EXPECT_EQ(plain.columns.size(), kMarketVariables.size());
}

TEST(MergedRunTest, AControlTheOptionsGiveOverridesTheFiles) {
    Scenario file;
    file.controls[Index(ControlId::SrefVm)] = "700";
    file.controls[Index(ControlId::Sw)] = "abc";
    Scenario options;
    options.controls[Index(ControlId::SrefVm)] = "900";
    options.controls[Index(ControlId::SgainRk)] = "";
    const MergedRun run = MergeRun(file, options);
    for (const ParameterControl& control : kControls) {
        std::string expected = std::to_string(control.defaultValue);
        if (control.id == ControlId::SrefVm) expected = "900";
        if (control.id == ControlId::Sw) expected = "abc";
        if (control.id == ControlId::SgainRk) expected = "";
        EXPECT_EQ(run.controlTexts[Index(control.id)], expected) << control.name;
    }
}

TEST(MergedRunTest, AVariableTheOptionsSetOverridesTheFiles) {
    Scenario file;
    file.start = {{&Market::Vm, 1}, {&Market::Rm, 2}, {&Market::P, 3}};
    Scenario options;
    options.start = {{&Market::P, 30}, {&Market::w, 40}};
    EXPECT_EQ(MergeRun(file, options).start,
              (std::vector<VariableSetting>{
                  {&Market::Vm, 1}, {&Market::Rm, 2}, {&Market::P, 30}, {&Market::w, 40}}));
}

TEST(MergedRunTest, ChangesMergeByTickTheFilesFirst) {
    Scenario file;
    file.changes = {
        {5, ControlId::SrefVm, "f1"}, {5, ControlId::Sw, "f2"}, {9, ControlId::SEp, "f3"}};
    Scenario options;
    // As given on the command line, out of order.
    options.changes = {
        {9, ControlId::SUw, "o1"}, {1, ControlId::SUk, "o2"}, {5, ControlId::Sw, "o3"}};
    EXPECT_EQ(MergeRun(file, options).changes, (std::vector<ScheduledChange>{
                                                   {1, ControlId::SUk, "o2"},
                                                   {5, ControlId::SrefVm, "f1"},
                                                   {5, ControlId::Sw, "f2"},
                                                   {5, ControlId::Sw, "o3"},
                                                   {9, ControlId::SEp, "f3"},
                                                   {9, ControlId::SUw, "o1"},
                                               }));
}

TEST(MergedRunTest, ChangesAfterTheTickAfterTheLastAreLeftOut) {
    Scenario file;
    file.end = EndState{100, {}};
    file.changes = {{100, ControlId::Sw, "1"}, {101, ControlId::Sw, "2"}};
    // The recording's change made after its last tick applies after the last tick.
    EXPECT_EQ(MergeRun(file, {}).changes, file.changes);

    Scenario shorter;
    shorter.run.ticks = 99;
    EXPECT_EQ(MergeRun(file, shorter).changes,
              (std::vector<ScheduledChange>{{100, ControlId::Sw, "1"}}));
    shorter.run.ticks = 50;
    EXPECT_TRUE(MergeRun(file, shorter).changes.empty());
}

} // namespace
} // namespace mirl
