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
        EXPECT_EQ(MergedRunOf(MergeScenarios(file, options)).ticks, c.ticks);
    }
}

TEST(MergedRunTest, TheOptionsPrintingOverrideTheFiles) {
    Scenario file;
    file.run.every = 10;
    file.run.vars = {{*FindVariable("Vm"), *FindVariable("P")}};
    EXPECT_EQ(MergedRunOf(MergeScenarios(file, {})).every, 10);
    EXPECT_EQ(Names(MergedRunOf(MergeScenarios(file, {})).columns),
              (std::vector<std::string_view>{"Vm", "P"}));

    Scenario options;
    options.run.every = 3;
    options.run.vars = {{*FindVariable("days")}};
    EXPECT_EQ(MergedRunOf(MergeScenarios(file, options)).every, 3);
    EXPECT_EQ(Names(MergedRunOf(MergeScenarios(file, options)).columns),
              (std::vector<std::string_view>{"days"}));

    const MergedRun plain = MergedRunOf(MergeScenarios({}, {}));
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
    const MergedRun run = MergedRunOf(MergeScenarios(file, options));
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
    EXPECT_EQ(MergedRunOf(MergeScenarios(file, options)).start,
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
    EXPECT_EQ(MergedRunOf(MergeScenarios(file, options)).changes, (std::vector<ScheduledChange>{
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
    EXPECT_EQ(MergedRunOf(MergeScenarios(file, {})).changes, file.changes);

    Scenario shorter;
    shorter.run.ticks = 99;
    EXPECT_EQ(MergedRunOf(MergeScenarios(file, shorter)).changes,
              (std::vector<ScheduledChange>{{100, ControlId::Sw, "1"}}));
    shorter.run.ticks = 50;
    EXPECT_TRUE(MergedRunOf(MergeScenarios(file, shorter)).changes.empty());
}

TEST(MergedRunTest, AMergedScenarioIsTheFileWithTheOptionsWrittenIn) {
    Scenario file;
    file.title = "Shock";
    file.description = "At day 5";
    file.controls[Index(ControlId::SrefVm)] = "700";
    file.start = {{&Market::Rw, 900}};
    file.changes = {{5, ControlId::SrefVm, "800"}, {5000, ControlId::SUk, "3"}};
    file.run.every = 10;
    Scenario options;
    options.title = "not read";
    options.controls[Index(ControlId::SUk)] = "9";
    options.start = {{&Market::Rw, 800}};
    options.changes = {{5, ControlId::SUk, "4"}};
    options.run.ticks = 100;
    const Scenario merged = MergeScenarios(file, options);
    EXPECT_EQ(merged.title, "Shock");
    EXPECT_EQ(merged.description, "At day 5");
    EXPECT_EQ(merged.controls[Index(ControlId::SrefVm)], "700");
    EXPECT_EQ(merged.controls[Index(ControlId::SUk)], "9");
    EXPECT_FALSE(merged.controls[Index(ControlId::Sw)]);
    EXPECT_EQ(merged.start, (std::vector<VariableSetting>{{&Market::Rw, 800}}));
    // A change beyond the run stays in the file: only the run leaves it out.
    EXPECT_EQ(merged.changes, (std::vector<ScheduledChange>{{5, ControlId::SrefVm, "800"},
                                                            {5, ControlId::SUk, "4"},
                                                            {5000, ControlId::SUk, "3"}}));
    EXPECT_EQ(merged.run.ticks, 100);
    EXPECT_EQ(merged.run.every, 10);
    EXPECT_FALSE(merged.run.vars);
}

TEST(MergedRunTest, AnEndStaysOnlyWhileItDescribesTheRun) {
    const auto control = [] {
        Scenario options;
        options.controls[Index(ControlId::SUk)] = "9";
        return options;
    };
    const auto set = [] {
        Scenario options;
        options.start = {{&Market::Vm, 1}};
        return options;
    };
    const auto change = [] {
        Scenario options;
        options.changes = {{3, ControlId::SUk, "4"}};
        return options;
    };
    const auto ticks = [](std::int64_t count) {
        Scenario options;
        options.run.ticks = count;
        return options;
    };
    const auto printing = [] {
        Scenario options;
        options.run.every = 5;
        options.run.vars = {{*FindVariable("P")}};
        return options;
    };
    const struct {
        std::string name;
        Scenario options;
        std::optional<std::int64_t> fileTicks;
        bool keepsEnd;
        std::optional<std::int64_t> ticks; ///< the merged [run].ticks
    } cases[] = {
        {"no options", {}, std::nullopt, true, std::nullopt},
        {"what to print", printing(), std::nullopt, true, std::nullopt},
        {"the end's own length", ticks(40), std::nullopt, true, 40},
        {"another length", ticks(41), std::nullopt, false, 41},
        {"the end's length over the file's", ticks(40), 30, true, 40},
        {"a control", control(), std::nullopt, false, 40},
        {"a start value", set(), std::nullopt, false, 40},
        {"a change", change(), std::nullopt, false, 40},
        {"a control, with the file's length", control(), 30, false, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario file;
        file.end = EndState{40, {}};
        file.run.ticks = c.fileTicks;
        const Scenario merged = MergeScenarios(file, c.options);
        EXPECT_EQ(merged.end.has_value(), c.keepsEnd);
        EXPECT_EQ(merged.run.ticks, c.ticks);
        // Either way the merged scenario runs as long as the file and the options say: the
        // length named, else the end's 40 ticks.
        EXPECT_EQ(MergedRunOf(merged).ticks, c.ticks.value_or(40));
    }
}

// A change given beside the file must come before one of the run's ticks, however long the file
// makes the run.
TEST(MergedRunTest, AChangeOfTheOptionsFallsWithinTheRun) {
    const struct {
        std::int64_t tick;
        std::int64_t ticks;
        std::string error; ///< empty: none
    } cases[] = {
        {1, 10, ""},
        {10, 10, ""},
        {11, 10, "tick 11 outside 1..10"},
        {0, 10, "tick 0 outside 1..10"},
        {-3, 10, "tick -3 outside 1..10"},
        {1, 0, "tick 1 outside a run of 0 ticks"},
    };
    for (const auto& c : cases) {
        const Status checked = CheckChangeTick(c.tick, c.ticks);
        EXPECT_EQ(checked ? "" : checked.error().what, c.error) << c.tick << " of " << c.ticks;
    }
}

} // namespace
} // namespace mirl
