/*
 * Checks how a sweep's command line turns into settings or into an error, without running a sweep.
 * The tests hand a list of words to ParseSweepCommandLine through one of two helpers: Parse
 * expects success and returns the settings, Refusal expects failure and returns the error. Refused
 * command lines sit in one table of words and exact messages, which a single test walks through.
 * The other tests compare the fields of the accepted settings: defaults, a long mixed command
 * line, plots, a scenario file as the base, and the help and version actions.
 */
#include "mirl/cli/sweep_command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

// Gives Parse and Refusal one common way into the parser and leaves it to them to judge the
// result, so an error here is not yet a test failure.
Result<SweepCommandLine> Read(const std::vector<std::string>& arguments) {
    // The views point into the strings of `arguments` and copy nothing, so they hold only while
    // that vector lives. Here it is the caller's and outlasts the call to the parser.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return ParseSweepCommandLine(views);
}

/// What a command line asks for; a failure when it is refused.
SweepCommandLine Parse(const std::vector<std::string>& arguments) {
    Result<SweepCommandLine> read = Read(arguments);
    if (!read) {
        // ADD_FAILURE records the failure and goes on. The fatal macros, such as FAIL and
        // ASSERT_EQ, return without a value and would not compile in a function that returns one.
        ADD_FAILURE() << testing::PrintToString(arguments) << " refused: " << read.error().Text();
        // A default value lets the calling test carry on, so its later checks may fail as well;
        // the failure recorded above names the real cause.
        return {};
    }
    // `read` is a named local, so without std::move the call to value() would be made on an
    // lvalue. Moving lets the settings be taken out of a result that is about to go away.
    return std::move(read).value();
}

/// The error a command line fails with; an empty message when it does not fail.
Error Refusal(const std::vector<std::string>& arguments) {
    Result<SweepCommandLine> read = Read(arguments);
    // error() is asked for only when the result holds no value. An accepted command line gives a
    // default Error, so a table row that is wrongly accepted shows up as a text mismatch rather
    // than ending the test.
    return read ? Error() : read.error();
}

/// A sweep command line: `arguments` after a measure, so that only what they hold is wrong.
std::vector<std::string> With(std::vector<std::string> arguments) {
    // The measure goes in front, so With({"--jobs", "0"}) becomes --measure final:Vm --jobs 0.
    // Without it a row could be refused for having nothing to measure, as the row with --vary
    // alone is. Rows that test --measure itself are written without this helper.
    arguments.insert(arguments.begin(), {"--measure", "final:Vm"});
    return arguments;
}

// One row of the table: the words given and the error they must produce. Most rows leave out the
// last field, so its default has to stay false; only malformed command lines set it.
struct BadSweep {
    std::vector<std::string> arguments;
    std::string message; ///< the whole error line, without the program name
    bool suggestsHelp = false;
};

// clang-format off
const BadSweep kBadSweeps[] = {
    // Malformed command lines: a hint to --help follows.
    {{"--bogus"}, "unrecognized option '--bogus'", true},
    {{"extra"}, "unexpected argument 'extra'", true},
    // The possibilities in the order of --help.
    {{"--s", "x"}, "option '--s' is ambiguous; possibilities: '--scenario' '--set' '--shard' '--series'", true},
    {{"--plot-heatmap=yes"}, "option '--plot-heatmap' doesn't allow an argument", true},
    {{"--vary"}, "option '--vary' requires an argument", true},
    {{"--vary", "SgainVm=1:3:1"}, "nothing to measure: name at least one KIND:VAR with --measure", true},
    // --vary: names.
    {With({"--vary", "SgainVm"}), "expected NAME=FROM:TO:STEP or NAME=V1,V2,... in --vary SgainVm"},
    {With({"--vary", "Foo=1,2"}), "unknown control or variable 'Foo' in --vary Foo=1,2"},
    {With({"--vary", "sgainvm=1,2"}), "unknown control or variable 'sgainvm' in --vary sgainvm=1,2; did you mean 'SgainVm'?"},
    {With({"--vary", "Rww=1,2"}), "unknown control or variable 'Rww' in --vary Rww=1,2; did you mean 'Rw'?"},
    {With({"--vary", "Sw=100:200:50"}), "Sw is not read at start, so its text changes nothing (vary the variable w instead) in --vary Sw=100:200:50"},
    {With({"--vary", "SEp=1,2"}), "SEp is not read at start, so its text changes nothing (vary the variable Ep instead) in --vary SEp=1,2"},
    {With({"--vary", "P=1,2", "--vary", "P=3:4:1"}), "'P' varied twice in --vary P=3:4:1"},
    // --vary: ranges.
    {With({"--vary", "SgainVm=1:10:0"}), "step 0 would never end the range in --vary SgainVm=1:10:0"},
    {With({"--vary", "SgainVm=1:10:-1"}), "step '-1' leads away from the end '10' in --vary SgainVm=1:10:-1"},
    {With({"--vary", "P=5:1:0.5"}), "step '0.5' leads away from the end '1' in --vary P=5:1:0.5"},
    {With({"--vary", "P=1:5"}), "expected FROM:TO:STEP in --vary P=1:5"},
    {With({"--vary", "P=1:5:1:2"}), "expected FROM:TO:STEP in --vary P=1:5:1:2"},
    {With({"--vary", "P=1:x:1"}), "invalid end 'x': expected a decimal number of at most 18 significant digits in --vary P=1:x:1"},
    {With({"--vary", "Rm=0:10000000:1"}), "the range has more than 10000000 values, the most runs a sweep may have in --vary Rm=0:10000000:1"},
    {With({"--vary", "Rm=0:9999:1", "--vary", "Rw=0:999:1", "--vary", "Rk=1,2"}), "--vary gives 10000 x 1000 x 2 runs, more than the 10000000 a sweep may have"},
    {With({"--vary", "P=0:1:0.5"}), "P must be positive (the model divides by it), not 0 in --vary P=0:1:0.5"},
    // --vary: control values are whole numbers the value rule reads.
    {With({"--vary", "SgainVm=0.5:3:0.5"}), "control SgainVm takes whole numbers from 1 to 100, not 0.5 in --vary SgainVm=0.5:3:0.5"},
    {With({"--vary", "SgainVm=1,3e9"}), "control SgainVm takes whole numbers from 1 to 100, not 3e+09 in --vary SgainVm=1,3e9"},
    {With({"--vary", "SGainVk=10:60:10"}), "control SGainVk takes whole numbers from 1 to 50, not 60 in --vary SGainVk=10:60:10"},
    // --vary: lists.
    {With({"--vary", "Rm=1,,2"}), "empty value in --vary Rm=1,,2"},
    {With({"--vary", "Rm="}), "empty value in --vary Rm="},
    {With({"--vary", "Rm=1,x"}), "invalid number 'x' in --vary Rm=1,x"},
    {With({"--vary", "Rm=1,nan"}), "number 'nan' is not finite in --vary Rm=1,nan"},
    {With({"--vary", "Rm=1e999"}), "number '1e999' out of the range of a double in --vary Rm=1e999"},
    {With({"--vary", "Rm=1,2,1.0"}), "value '1.0' listed twice in --vary Rm=1,2,1.0"},
    // --measure.
    {{"--measure", ""}, "empty measure in --measure "},
    {{"--measure", "final:Vm,"}, "empty measure in --measure final:Vm,"},
    {{"--measure", "Vm"}, "expected KIND:VAR in --measure Vm"},
    {{"--measure", "last:Vm"}, "unknown measure 'last' (final, mean, min, max, amplitude or settle) in --measure last:Vm"},
    {{"--measure", "mean:Foo"}, "unknown variable 'Foo' in --measure mean:Foo"},
    {{"--measure", "final:Vm,mean:hw"}, "unknown variable 'hw' in --measure final:Vm,mean:hw; did you mean 'Hw'?"},
    {{"--measure", "setle:Vm"}, "unknown measure 'setle' (final, mean, min, max, amplitude or settle) in --measure setle:Vm; did you mean 'settle'?"},
    {{"--measure", "mean:Vm,mean:Vm"}, "measure 'mean:Vm' listed twice in --measure mean:Vm,mean:Vm"},
    {{"--measure", "mean:Vm", "--measure", "mean:Vm"}, "measure 'mean:Vm' listed twice in --measure mean:Vm"},
    {{"--measure", "final:Vm,settle:P", "--ticks", "100000001", "--jobs", "1"}, "settle keeps every tick of the runs under way, 16 bytes a tick of each variable: 100000001 ticks x 1 variable x 1 run at a time is more than the 100000000 ticks it may keep; give fewer ticks, settle measures or --jobs"},
    {{"--measure", "settle:P", "--ticks", "100000000", "--jobs", "64", "--vary", "Rm=1:64:1"}, "settle keeps every tick of the runs under way, 16 bytes a tick of each variable: 100000000 ticks x 1 variable x 64 runs at a time is more than the 100000000 ticks it may keep; give fewer ticks, settle measures or --jobs"},
    // The other options.
    {With({"--window", "0"}), "invalid window '0' in --window 0: expected a number of days above 0"},
    {With({"--window", "-1"}), "invalid window '-1' in --window -1: expected a number of days above 0"},
    {With({"--window", "inf"}), "invalid window 'inf' in --window inf: expected a number of days above 0"},
    {With({"--jobs", "0"}), "invalid job count '0' in --jobs 0: expected a whole number from 1 to 1024"},
    {With({"--jobs", "1025"}), "invalid job count '1025' in --jobs 1025: expected a whole number from 1 to 1024"},
    {With({"--shard", "3"}), "invalid shard '3' in --shard 3: expected K/N, whole numbers with 1 <= K <= N <= 10000000"},
    {With({"--shard", "0/4"}), "invalid shard '0/4' in --shard 0/4: expected K/N, whole numbers with 1 <= K <= N <= 10000000"},
    {With({"--shard", "5/4"}), "invalid shard '5/4' in --shard 5/4: expected K/N, whole numbers with 1 <= K <= N <= 10000000"},
    {With({"--shard", "1/10000001"}), "invalid shard '1/10000001' in --shard 1/10000001: expected K/N, whole numbers with 1 <= K <= N <= 10000000"},
    {With({"--output", ""}), "empty file name in --output"},
    {With({"--plot", "chart.jpg", "--vary", "P=1,2"}), "invalid picture name 'chart.jpg' in --plot chart.jpg: expected a name ending in .svg or .png"},
    {With({"--plot-heatmap", "--vary", "P=1,2"}), "--plot-heatmap draws the chart of --plot: name its file"},
    {With({"--plot", "c.svg"}), "--plot draws the first measure against one varied parameter, with a line for each value of a second, but the sweep varies 0"},
    {With({"--plot", "c.svg", "--vary", "P=1,2", "--vary", "Rm=1,2", "--vary", "Rw=1,2"}), "--plot draws the first measure against one varied parameter, with a line for each value of a second, but the sweep varies 3"},
    {With({"--plot", "c.png", "--plot-heatmap", "--vary", "P=1,2"}), "--plot-heatmap draws the first measure over two varied parameters, but the sweep varies 1"},
    {With({"--plot", "c.png", "--vary", "P=1,2", "--shard", "1/2"}), "--plot draws the whole sweep, but --shard runs only part of it"},
    {With({"--plot", "a.svg", "--output", "./a.svg", "--vary", "P=1,2"}), "--output and --plot name the same file './a.svg'"},
    // The run's options, read as the plain runner reads them.
    {With({"--ticks", "0"}), "invalid tick count '0' in --ticks 0: expected a whole number from 1 to 9223372036854775807"},
    {With({"--control", "Foo=1"}), "unknown control 'Foo' in --control Foo=1"},
    {With({"--set", "P=-2"}), "P must be positive (the model divides by it), not -2 in --set P=-2"},
    {With({"--change", "11:SrefVm=5", "--ticks", "10"}), "tick 11 outside 1..10 in --change 11:SrefVm=5"},
    {With({"--scenario", ""}), "empty file name in --scenario"},
};
// clang-format on

TEST(SweepCommandLineTest, BadCommandLinesFailWithOneLineNamingTheFault) {
    for (const BadSweep& bad : kBadSweeps) {
        // The rows share the same two checks below, so the trace is what tells which row failed.
        // It prints the expected message, which is close to unique for a row.
        SCOPED_TRACE(bad.message);
        const Error error = Refusal(bad.arguments);
        // The whole text is compared, not a part of it, so a change to the wording, or to the tail
        // that quotes the option, needs the same change in the table. EXPECT rather than ASSERT
        // lets the remaining rows run after a mismatch.
        EXPECT_EQ(error.Text(), bad.message);
        // The hint to --help is a flag beside the text and not part of it, so it needs a check of
        // its own.
        EXPECT_EQ(error.usage, bad.suggestsHelp);
    }
}

TEST(SweepCommandLineTest, AMeasureAloneRunsTheDefaultsOnceOnEveryCore) {
    const SweepCommandLine result = Parse({"--measure", "final:Vm"});
    // The action is checked fatally first, since the settings below mean something only for a
    // command line that asks for a run.
    ASSERT_EQ(result.action, OptionAction::Run);
    const SweepSettings& settings = result.settings;
    EXPECT_EQ(settings.plan.base.ticks, 1000);
    EXPECT_TRUE(settings.plan.parameters.empty());
    EXPECT_FALSE(settings.plan.windowDays);
    // Runs are counted from 0, shards from 1. With nothing varied the sweep is still one run, the
    // base itself, and the single shard 1 of 1 holds it.
    EXPECT_EQ(settings.runs.first, 0);
    EXPECT_EQ(settings.runs.count, 1);
    EXPECT_EQ(settings.shard, 1);
    EXPECT_EQ(settings.shards, 1);
    // hardware_concurrency may return 0 when the number of cores is not known, hence the floor of
    // one job. The literal is unsigned because std::max needs both arguments of one type; the cast
    // then gives the signed type the job count is compared in.
    EXPECT_EQ(settings.jobs, static_cast<int>(std::max(1U, std::thread::hardware_concurrency())));
    EXPECT_TRUE(settings.outputPath.empty());
    EXPECT_TRUE(settings.plotPath.empty());
    EXPECT_FALSE(settings.heatMap);
}

TEST(SweepCommandLineTest, ParametersMeasuresAndTheRest) {
    // The words mix the accepted spellings on purpose: a value as the next word or after an equals
    // sign, and the shortened names --meas and --tick, which work because each fits one option
    // only. A prefix that fits several, such as --s, is refused in the table above.
    const SweepCommandLine result = Parse({"--vary",
                                           "SgainVm=30:10:-10",
                                           "--vary=P=2.5,1e-3,+7",
                                           "--measure",
                                           "settle:Vm,mean:P",
                                           "--meas",
                                           "final:days",
                                           "--window",
                                           "2.5",
                                           "--jobs",
                                           "3",
                                           "--shard",
                                           "2/4",
                                           "--output",
                                           "out.csv",
                                           "--tick",
                                           "500",
                                           "--control",
                                           "SrefVm=700",
                                           "--set",
                                           "Rw=900",
                                           "--change",
                                           "10:SUk=4"});
    ASSERT_EQ(result.action, OptionAction::Run);
    const SweepSettings& settings = result.settings;
    const SweepPlan& plan = settings.plan;
    ASSERT_EQ(plan.parameters.size(), 2U);
    EXPECT_EQ(plan.parameters[0].name, "SgainVm");
    EXPECT_EQ(plan.parameters[0].control, ControlId::SgainVm);
    // The range starts at 30 and adds -10 until it reaches 10, with both ends included. The values
    // stay in the order they were given, not sorted.
    EXPECT_EQ(plan.parameters[0].values, (std::vector<double>{30, 20, 10}));
    EXPECT_EQ(plan.parameters[1].name, "P");
    // A varied name is either a control or a variable of the market. For P the control is unset
    // and the member pointer says which field to vary.
    EXPECT_FALSE(plan.parameters[1].control);
    EXPECT_EQ(plan.parameters[1].variable, &Market::P);
    // List values are compared as exact doubles: 1e-3 must read as the same double as 0.001, and a
    // leading plus sign is allowed.
    EXPECT_EQ(plan.parameters[1].values, (std::vector<double>{2.5, 0.001, 7}));
    // Two come from the first option's comma list and one from the second option, so repeated
    // options add to the list in the order of the command line.
    ASSERT_EQ(plan.measures.size(), 3U);
    EXPECT_EQ(MeasureName(plan.measures[0]), "settle:Vm");
    EXPECT_EQ(MeasureName(plan.measures[1]), "mean:P");
    EXPECT_EQ(MeasureName(plan.measures[2]), "final:days");
    EXPECT_EQ(plan.windowDays, 2.5);
    EXPECT_EQ(settings.jobs, 3);
    // The two parameters have three values each, so the sweep has 3 x 3 = 9 runs. Whole-number
    // division sets the bounds of the four shards at 0, 2, 4, 6 and 9, so they hold 2, 2, 2 and 3
    // runs, with no gap and no overlap.
    EXPECT_EQ(settings.shard, 2);
    EXPECT_EQ(settings.shards, 4);
    EXPECT_EQ(settings.runs.first, 2); // runs 2..3 of 9: 9 * 1 / 4 = 2 to 9 * 2 / 4 = 4
    EXPECT_EQ(settings.runs.count, 2);
    EXPECT_EQ(settings.outputPath, "out.csv");
    EXPECT_EQ(plan.base.ticks, 500);
    // A control keeps its text as typed, while a start variable, as in the next check, is already
    // a number.
    EXPECT_EQ(plan.base.controlTexts[Index(ControlId::SrefVm)], "700");
    EXPECT_EQ(plan.base.start, (std::vector<VariableSetting>{{&Market::Rw, 900}}));
    // The change's tick must lie within the run's ticks, here 1 to 500. The table has the opposite
    // case, tick 11 of a run of 10.
    EXPECT_EQ(plan.base.changes, (std::vector<ScheduledChange>{{10, ControlId::SUk, "4"}}));
}

TEST(SweepCommandLineTest, PlotsOfOneOrTwoParameters) {
    const SweepCommandLine lines =
        Parse({"--measure", "final:Vm", "--vary", "P=1,2", "--plot", "c.SVG"});
    // The ending is matched whatever its case, and the path keeps the spelling it was given.
    EXPECT_EQ(lines.settings.plotPath, "c.SVG");
    EXPECT_FALSE(lines.settings.heatMap);
    // A heat map needs exactly two varied parameters, while the line chart takes one or two. Here
    // one is a variable and the other a control, so the two kinds may be mixed.
    const SweepCommandLine map = Parse({"--measure", "final:Vm", "--vary", "P=1,2", "--vary",
                                        "SUk=1,2", "--plot", "c.png", "--plot-heatmap"});
    EXPECT_TRUE(map.settings.heatMap);
}

// The scenario file gives the base; its [run]'s rows and columns are no concern of a sweep.
TEST(SweepCommandLineTest, AScenarioFileGivesTheBase) {
    test::TemporaryDirectory directory;
    const std::string path = directory.File("base.toml");
    // The keys `every` and `vars` are there to show that a scenario written for a single run is
    // accepted as it stands.
    test::WriteFile(path, "[controls]\nSrefVm = \"700\"\n[start]\nRw = 900\n"
                          "[run]\nticks = 2000\nevery = 5\nvars = [\"Vm\"]\n");
    const SweepCommandLine result = Parse({"--scenario", path, "--measure", "final:Vm", "--vary",
                                           "SrefVm=600,800", "--set", "Rw=950"});
    const MergedRun& base = result.settings.plan.base;
    EXPECT_EQ(base.ticks, 2000);
    // The base keeps the file's 700 although SrefVm is varied over 600 and 800; the varied values
    // belong to the plan's parameters, not to its base.
    EXPECT_EQ(base.controlTexts[Index(ControlId::SrefVm)], "700");
    // --set replaces the file's 900 for the same variable and does not add a second entry, so the
    // list still has one element.
    EXPECT_EQ(base.start, (std::vector<VariableSetting>{{&Market::Rw, 950}}));

    test::WriteFile(path, "[run]\nspeed = 3\n");
    EXPECT_EQ(Refusal({"--scenario", path, "--measure", "final:Vm"}).Text(),
              path + ":2:1: unknown key 'speed' in [run]");
    // The file still holds the unknown key, yet the error is about the names: the clash between
    // output and scenario is reported ahead of what the file contains.
    EXPECT_EQ(Refusal({"--scenario", path, "--measure", "final:Vm", "--output", path}).Text(),
              "--output and --scenario name the same file '" + path + "'");
}

TEST(SweepCommandLineTest, HelpAndVersionActWhenReached) {
    // --help acts as soon as it is reached, so the unknown option after it is not reported. Parse
    // would record a failure if it were.
    EXPECT_EQ(Parse({"--help", "--bogus"}).action, OptionAction::ShowHelp);
    // The words before --version are valid but name no measure. That is not refused here, so the
    // check for a missing measure must not come before the action.
    EXPECT_EQ(Parse({"--vary", "P=1,2", "--version"}).action, OptionAction::ShowVersion);
    const std::string help = SweepHelpText();
    for (const char* option : {"--vary", "--measure", "--window", "--scenario", "--control",
                               "--set", "--change", "--ticks", "--jobs", "--shard", "--output",
                               "--plot", "--plot-heatmap", "--help", "--version"}) {
        // Only the presence of the name is checked, not its description or place. A new option
        // should be added to this list too; the name is printed when the search fails.
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

} // namespace
} // namespace mirl
