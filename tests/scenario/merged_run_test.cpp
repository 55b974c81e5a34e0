/*
 * Checks how a scenario file and the options given beside it become one run. The tests build
 * Scenario values, by hand or by parsing a short text, and pass the pair to MergeScenarios, whose
 * Result fails when a start text disagrees with the start. They then look at the merged Scenario
 * itself or hand it to MergedRunOf, which works out the tick count, the printing, the control
 * texts, the start values and the changes of the run. The merged Scenario leaves open what neither
 * side gave; defaults enter only in MergedRunOf.
 */
#include "mirl/scenario/merged_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_parser.hpp"

namespace mirl {
namespace {

// Reduces the variables to their names, so that a list of columns is compared by name and in
// order. The views own no text: they hold only as long as the characters behind the variables'
// names.
std::vector<std::string_view> Names(const std::vector<MarketVariable>& variables) {
    std::vector<std::string_view> names;
    for (const MarketVariable& variable : variables)
        names.push_back(variable.name);
    return names;
}

// A row names up to three sources of a length. A nullopt means that the source is silent, which is
// not the same as a length of 0.
struct TicksCase {
    std::string name;
    std::optional<std::int64_t> fileRun;
    std::optional<std::int64_t> fileEnd;
    std::optional<std::int64_t> options;
    std::int64_t ticks;
};

TEST(MergedRunTest, TheTickCountComesFromTheOptionsThenRunThenEnd) {
    // With all three sources given (300, 4321, 20) the options' 20 wins; without it the file's run
    // gives 300; with the end alone the run has 4321 ticks. An end at 0 gives a run of 0 ticks, so
    // the choice must test whether a value is there and not whether it is zero.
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
        // Neither scenario sets a control text here, so the merge has nothing to refuse and its
        // Result can be dereferenced at once.
        EXPECT_EQ(MergedRunOf(*MergeScenarios(file, options)).ticks, c.ticks);
    }
}

TEST(MergedRunTest, TheOptionsPrintingOverrideTheFiles) {
    Scenario file;
    file.run.every = 10;
    file.run.vars = {{*FindVariable("Vm"), *FindVariable("P")}};
    EXPECT_EQ(MergedRunOf(*MergeScenarios(file, {})).every, 10);
    EXPECT_EQ(Names(MergedRunOf(*MergeScenarios(file, {})).columns),
              (std::vector<std::string_view>{"Vm", "P"}));

    Scenario options;
    options.run.every = 3;
    options.run.vars = {{*FindVariable("days")}};
    // The options' list replaces the file's as a whole: Vm and P are gone and only days is left,
    // where joining the lists would give three columns.
    EXPECT_EQ(MergedRunOf(*MergeScenarios(file, options)).every, 3);
    EXPECT_EQ(Names(MergedRunOf(*MergeScenarios(file, options)).columns),
              (std::vector<std::string_view>{"days"}));

    // With nothing said on either side, every is 0, a value no parsed file can give because the
    // parser refuses a run.every below 1. The columns are then as many as the market variables.
    const MergedRun plain = MergedRunOf(*MergeScenarios({}, {}));
    EXPECT_EQ(plain.every, 0);
    EXPECT_EQ(plain.columns.size(), kMarketVariables.size());
}

TEST(MergedRunTest, AControlTheOptionsGiveOverridesTheFiles) {
    Scenario file;
    file.controls[Index(ControlId::SrefVm)] = "700";
    // No number, yet the merge takes it and the run gets it unchanged: the check against the
    // start, tested further down, refuses such a text for SEp but not for SUk.
    file.controls[Index(ControlId::SUk)] = "abc";
    Scenario options;
    options.controls[Index(ControlId::SrefVm)] = "900";
    // An empty text is still a text. It must reach the run as "" and not fall back to the default,
    // so the merge has to ask whether the optional is set, not whether its string is empty.
    options.controls[Index(ControlId::SgainRk)] = "";
    const MergedRun run = MergedRunOf(*MergeScenarios(file, options));
    // Going through all controls also covers the ones neither side names: those must show their
    // default value written as a decimal number.
    for (const ParameterControl& control : kControls) {
        std::string expected = std::to_string(control.defaultValue);
        if (control.id == ControlId::SrefVm) expected = "900";
        if (control.id == ControlId::SUk) expected = "abc";
        if (control.id == ControlId::SgainRk) expected = "";
        EXPECT_EQ(run.controlTexts[Index(control.id)], expected) << control.name;
    }
}

TEST(MergedRunTest, AVariableTheOptionsSetOverridesTheFiles) {
    Scenario file;
    file.start = {{&Market::Vm, 1}, {&Market::Rm, 2}, {&Market::P, 3}};
    Scenario options;
    options.start = {{&Market::P, 30}, {&Market::w, 40}};
    // An overridden variable keeps the file's place: P stays third and goes from 3 to 30, while w,
    // new in the options, is added at the end. The vectors compare in order, so moving P would
    // fail.
    EXPECT_EQ(MergedRunOf(*MergeScenarios(file, options)).start,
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
    // The result is sorted by tick, and at an equal tick the file's changes come first, each side
    // in its own order. At tick 5 this gives f1, f2, o3, so of the two texts for Sw the options'
    // one stands last. No length is named, so kDefaultRunTicks must be at least 8 for the changes
    // at tick 9 to stay.
    EXPECT_EQ(MergedRunOf(*MergeScenarios(file, options)).changes, (std::vector<ScheduledChange>{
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
    EXPECT_EQ(MergedRunOf(*MergeScenarios(file, {})).changes, file.changes);

    Scenario shorter;
    shorter.run.ticks = 99;
    // The limit is the run's length plus one: 99 ticks keep the change at 100 and drop the one at
    // 101, and 50 ticks drop both.
    EXPECT_EQ(MergedRunOf(*MergeScenarios(file, shorter)).changes,
              (std::vector<ScheduledChange>{{100, ControlId::Sw, "1"}}));
    shorter.run.ticks = 50;
    EXPECT_TRUE(MergedRunOf(*MergeScenarios(file, shorter)).changes.empty());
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
    // A title in the options has no effect: the merged scenario keeps the file's, as checked
    // below.
    options.title = "not read";
    options.controls[Index(ControlId::SUk)] = "9";
    options.start = {{&Market::Rw, 800}};
    options.changes = {{5, ControlId::SUk, "4"}};
    options.run.ticks = 100;
    const Scenario merged = *MergeScenarios(file, options);
    EXPECT_EQ(merged.title, "Shock");
    EXPECT_EQ(merged.description, "At day 5");
    EXPECT_EQ(merged.controls[Index(ControlId::SrefVm)], "700");
    EXPECT_EQ(merged.controls[Index(ControlId::SUk)], "9");
    // A control that neither side gives stays unset and is not filled with its default, so the
    // merged scenario says no more than its two sources did. The same holds for run.vars below.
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
    // Each of these lambdas builds options of a single kind, so a row that loses its end shows
    // which kind caused it. SUk serves as the control because a text for Sw or SEp that differs
    // from the start would make the merge itself fail.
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
    // The end survives options that only choose what to print or that name its own 40 ticks. A
    // control, a start value, a change or another length drops it. When it is dropped and no
    // length is named, its 40 is written into run.ticks, since the run would otherwise fall back
    // to the default length; a length the file names itself, such as 30, is kept instead.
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
        const Scenario merged = *MergeScenarios(file, c.options);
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
    // The range is 1 to ticks, both included, so tick 11 of a 10-tick run is refused although a
    // file's own change may stand there. A run of 0 ticks has a wording of its own, as "1..0"
    // would name no range.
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

// The wage and the productivity are not read at start: a start text that reads as another number
// than the run starts with is refused, with the way to get what it meant.
TEST(MergedRunTest, AStartTextTheStartDoesNotReadMustAgreeWithTheStart) {
    // The texts and the start are taken by value so that they can be moved into the scenario; a
    // control not listed stays unset.
    const auto scenario = [](std::vector<std::pair<ControlId, std::string>> texts,
                             std::vector<VariableSetting> start) {
        Scenario made;
        for (auto& [id, text] : texts)
            made.controls[Index(id)] = std::move(text);
        made.start = std::move(start);
        return made;
    };
    const std::string wageOption =
        "Sw's text '250' is not read at start, so w would stay 200: set w to 250 at the start "
        "too, or change Sw at tick 1";
    // The number a text reads as is compared with the value the start has, which is 200 for w and
    // Ep unless [start] sets it. So '+0200' agrees with 200, 'abc' for SEp reads as 10 and is
    // refused, and of two settings of w, 300 and then 250, the last decides.
    const struct {
        const char* name;
        Scenario file;
        Scenario options;
        std::string error; ///< empty: accepted
    } cases[] = {
        {"no text", {}, {}, ""},
        {"the default texts, as a recording holds them",
         scenario({{ControlId::Sw, "200"}, {ControlId::SEp, "200"}}, {}),
         {},
         ""},
        {"the default number written otherwise", scenario({{ControlId::Sw, "+0200"}}, {}), {}, ""},
        {"the default text beside a start of its own",
         scenario({{ControlId::Sw, "200"}}, {{&Market::w, 300}}),
         {},
         ""},
        {"a text the start agrees with",
         scenario({{ControlId::Sw, "250"}, {ControlId::SEp, "120"}},
                  {{&Market::w, 250}, {&Market::Ep, 120}}),
         {},
         ""},
        {"the start's last setting counts",
         scenario({{ControlId::Sw, "250"}}, {{&Market::w, 300}, {&Market::w, 250}}),
         {},
         ""},
        {"a text of the options, the file's start agreeing", scenario({}, {{&Market::w, 250}}),
         scenario({{ControlId::Sw, "250"}}, {}), ""},
        {"a text of the file, the options' start agreeing", scenario({{ControlId::Sw, "250"}}, {}),
         scenario({}, {{&Market::w, 250}}), ""},
        {"a text of the file the options put back to the default",
         scenario({{ControlId::Sw, "250"}}, {}), scenario({{ControlId::Sw, "200"}}, {}), ""},
        {"a wage the start does not have", scenario({{ControlId::Sw, "250"}}, {}), {}, wageOption},
        {"a wage of the options", {}, scenario({{ControlId::Sw, "250"}}, {}), wageOption},
        {"a wage another start has",
         scenario({{ControlId::Sw, "250"}}, {{&Market::w, 300}}),
         {},
         "Sw's text '250' is not read at start, so w would stay 300: set w to 250 at the start "
         "too, or change Sw at tick 1"},
        {"a productivity that is no number, read as its minimum",
         scenario({{ControlId::SEp, "abc"}}, {}),
         {},
         "SEp's text 'abc' is not read at start, so Ep would stay 200: set Ep to 10 at the start "
         "too, or change SEp at tick 1"},
        {"a wage beyond its range, read as typed",
         scenario({{ControlId::Sw, "1000"}}, {}),
         {},
         "Sw's text '1000' is not read at start, so w would stay 200: set w to 1000 at the start "
         "too, or change Sw at tick 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The check sees the merged pair, not each side alone: a file's '250' passes once the
        // options set w to 250 or put the text back to '200'.
        const Result<Scenario> merged = MergeScenarios(c.file, c.options);
        EXPECT_EQ(merged ? "" : merged.error().Text(), c.error);
        // Without controls or start values in the options the merge leaves the file's texts and
        // start as they were, so CheckStartTexts on the file alone must give the same answer. In
        // the other rows the two may differ.
        const bool noOptions =
            c.options.controls == std::array<std::optional<std::string>, kControlCount>{} &&
            c.options.start.empty();
        if (noOptions) {
            const Status alone = CheckStartTexts(c.file);
            EXPECT_EQ(alone ? "" : alone.error().Text(), c.error);
        }
    }
}

// A text read from a file is named by its place, and the way out is said in the file's words.
TEST(MergedRunTest, AStartTextOfAFileIsRefusedAtItsPlace) {
    // The place 4:10 is that of the opening quote of "150", not of the key. SrefVm, with 900, does
    // not count in this check.
    const Result<Scenario> read = ParseScenario(
        "title = 'class'\n[controls]\nSrefVm = \"900\"\nSEp   =  \"150\"\n", "a.toml");
    ASSERT_TRUE(read) << read.error().Text();
    const Scenario& file = *read;
    const Result<Scenario> merged = MergeScenarios(file, {});
    ASSERT_FALSE(merged);
    EXPECT_EQ(merged.error().Text(),
              "a.toml:4:10: SEp's text '150' is not read at start, so Ep would stay 200: set "
              "Ep = 150 in [start] too, or change SEp at tick 1 with a [[change]]");
    // The same text given beside the file has no place in it.
    Scenario options;
    options.controls[Index(ControlId::SEp)] = "150";
    // The file's own SEp text is removed, so that the text refused here can come only from the
    // options.
    Scenario plain = file;
    plain.controls[Index(ControlId::SEp)].reset();
    const Result<Scenario> given = MergeScenarios(plain, options);
    ASSERT_FALSE(given);
    EXPECT_EQ(given.error().file, "");
    // And with its start, the file runs.
    Scenario started = file;
    started.start = {{&Market::Ep, 150}};
    EXPECT_TRUE(MergeScenarios(started, {}));
}

} // namespace
} // namespace mirl
