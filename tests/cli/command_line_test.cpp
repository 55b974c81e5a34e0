/*
 * Feeds argument lists to ParseCommandLine and checks what comes back: the settings of a run, a
 * scenario to save, a request for help or the version, or one error line. Parse unwraps an
 * accepted command line and reports a failure otherwise, Refusal takes the error of a rejected
 * one, and both go through Read. Most tests walk a table of cases. The later ones write real
 * scenario files through ScenarioFile and EndAfter, because the outcome then depends on how the
 * options combine with what the file records.
 */
#include "mirl/cli/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

// The views borrow the strings in the argument vector, which lives through the call. Tests usually
// pass a temporary vector and look at the result afterwards, so nothing in the result may still
// point into the arguments.
Result<CommandLine> Read(const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return ParseCommandLine(views);
}

/// What a command line asks for; a failure when it is refused.
CommandLine Parse(const std::vector<std::string>& arguments) {
    Result<CommandLine> read = Read(arguments);
    if (!read) {
        // A non-fatal failure, since the fatal macros of GoogleTest need a function returning
        // void. The test goes on with a default CommandLine, which is why callers check the action
        // before the settings.
        ADD_FAILURE() << testing::PrintToString(arguments) << " refused: " << read.error().Text();
        return {};
    }
    // Moves the command line out of the Result instead of copying its settings and scenario.
    return std::move(read).value();
}

/// The error a command line fails with; an empty message when it does not fail.
Error Refusal(const std::vector<std::string>& arguments) {
    Result<CommandLine> read = Read(arguments);
    // An accepted command line gives an empty error, so a case that should have been refused shows
    // up as a mismatch of the message.
    return read ? Error() : read.error();
}

// The fill constructor of std::string repeats a single char, but the accented letter in these
// tests takes two bytes in UTF-8, so whole strings are appended instead.
std::string Repeated(std::string_view text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// One refused command line. The rows cover unreadable options, bad values, and options that are
// fine alone but clash or need another one.
struct BadCommandLine {
    // The order of options does not shield a bad value: with --change 11:SrefVm=5 before --ticks
    // 10, the tick is still measured against 10, so that check needs the final run length.
    std::vector<std::string> arguments;
    // A long argument is echoed by its first 60 characters and three dots: "SrefRk=" is 7
    // characters, so 53 of the text follow, while "3:SrefRk=" is 9 and leaves room for 51.
    std::string message; ///< the whole error line, without the program name
    // Set for command lines whose form is wrong, such as an unknown option or a missing argument;
    // a well-formed option with a bad value explains itself and gets no hint.
    bool suggestsHelp;
};

// clang-format off
const BadCommandLine kBadCommandLines[] = {
    // Malformed command lines: a hint to --help follows.
    {{"--bogus"}, "unrecognized option '--bogus'", true},
    {{"--bogus=3"}, "unrecognized option '--bogus=3'", true},
    {{"-t"}, "unrecognized option '-t'", true},
    {{"extra"}, "unexpected argument 'extra'", true},
    {{"-"}, "unexpected argument '-'", true},
    {{"--", "--ticks=5"}, "unexpected argument '--ticks=5'", true},
    {{"--c=x"}, "option '--c=x' is ambiguous; possibilities: '--control' '--change' '--check-end'", true},
    // The possibilities in the order of --help.
    {{"--s", "x"}, "option '--s' is ambiguous; possibilities: '--scenario' '--set' '--size' '--save-scenario'", true},
    {{"--p", "x"}, "option '--p' is ambiguous; possibilities: '--png' '--plot' '--plot-vars' '--plot-days' '--plot-time'", true},
    {{"--check-end=yes"}, "option '--check-end' doesn't allow an argument", true},
    {{"--ticks"}, "option '--ticks' requires an argument", true},
    {{"--every", "2", "--vars"}, "option '--vars' requires an argument", true},
    {{"--help=yes"}, "option '--help' doesn't allow an argument", true},
    {{"--vers=1"}, "option '--version' doesn't allow an argument", true},
    // Bad values.
    {{"--ticks", "0"}, "invalid tick count '0' in --ticks 0: expected a whole number from 1 to 9223372036854775807", false},
    {{"--ticks=-5"}, "invalid tick count '-5' in --ticks -5: expected a whole number from 1 to 9223372036854775807", false},
    {{"--ticks=5x"}, "invalid tick count '5x' in --ticks 5x: expected a whole number from 1 to 9223372036854775807", false},
    {{"--ticks="}, "invalid tick count '' in --ticks : expected a whole number from 1 to 9223372036854775807", false},
    {{"--ticks=99999999999999999999"}, "invalid tick count '99999999999999999999' in --ticks 99999999999999999999: expected a whole number from 1 to 9223372036854775807", false},
    {{"--every", "0"}, "invalid interval '0' in --every 0: expected a whole number from 1 to 9223372036854775807", false},
    {{"--control", "SrefXX=5"}, "unknown control 'SrefXX' in --control SrefXX=5", false},
    {{"--control", "srefvm=5"}, "unknown control 'srefvm' in --control srefvm=5; did you mean 'SrefVm'?", false},
    {{"--control", "SgainVk=5"}, "unknown control 'SgainVk' in --control SgainVk=5; did you mean 'SGainVk'?", false},
    {{"--change", "5:SrfeVm=5"}, "unknown control 'SrfeVm' in --change 5:SrfeVm=5; did you mean 'SrefVm'?", false}, // two letters swapped
    {{"--change", "5:SrefVn=5"}, "unknown control 'SrefVn' in --change 5:SrefVn=5", false}, // SrefVm and SrefVw are as near
    {{"--set", "Vx=1"}, "unknown variable 'Vx' in --set Vx=1", false}, // Vm, Vw and Vk are as near
    {{"--set", "gainvm=1"}, "unknown variable 'gainvm' in --set gainvm=1; did you mean 'gainVm'?", false},
    {{"--vars", "Vm,YkRatoi"}, "unknown variable 'YkRatoi' in --vars Vm,YkRatoi; did you mean 'YkRatio'?", false},
    {{"--control", "SrefVm"}, "expected NAME=TEXT in --control SrefVm", false},
    {{"--control", "SrefRk=" + std::string(2001, '0')}, "text of 2001 characters for SrefRk, which holds at most 2000 in --control SrefRk=" + std::string(53, '0') + "...", false},
    {{"--change", "5:SrefVm"}, "expected TICK:NAME=TEXT in --change 5:SrefVm", false},
    {{"--change", "SrefVm=5"}, "expected TICK:NAME=TEXT in --change SrefVm=5", false},
    {{"--change", "x:SrefVm=5"}, "invalid tick 'x' in --change x:SrefVm=5", false},
    {{"--change", ":SrefVm=5"}, "invalid tick '' in --change :SrefVm=5", false},
    {{"--change", "3:Foo=5"}, "unknown control 'Foo' in --change 3:Foo=5", false},
    {{"--change", "0:SrefVm=5"}, "tick 0 outside 1..1000 in --change 0:SrefVm=5", false},
    {{"--change", "-1:SrefVm=5"}, "tick -1 outside 1..1000 in --change -1:SrefVm=5", false},
    {{"--change", "1001:SrefVm=5"}, "tick 1001 outside 1..1000 in --change 1001:SrefVm=5", false},
    {{"--change", "11:SrefVm=5", "--ticks", "10"}, "tick 11 outside 1..10 in --change 11:SrefVm=5", false},
    {{"--change", "3:SrefRk=" + std::string(2001, '1')}, "text of 2001 characters for SrefRk, which holds at most 2000 in --change 3:SrefRk=" + std::string(51, '1') + "...", false},
    {{"--drop-change", "0"}, "invalid ticks '0' in --drop-change 0: expected T or FROM-TO, ticks from 1 on, FROM at most TO", false},
    {{"--drop-change", "9-5:Sw"}, "invalid ticks '9-5' in --drop-change 9-5:Sw: expected T or FROM-TO, ticks from 1 on, FROM at most TO", false},
    {{"--drop-change", "x"}, "invalid ticks 'x' in --drop-change x: expected T or FROM-TO, ticks from 1 on, FROM at most TO", false},
    {{"--drop-change", "5:srefvk"}, "unknown control 'srefvk' in --drop-change 5:srefvk; did you mean 'SrefVk'?", false},
    {{"--drop-change", "5"}, "--drop-change 5: it takes changes out of a scenario file; name one with --scenario", false},
    {{"--plot-days", "5"}, "expected FROM:TO in --plot-days 5", false},
    {{"--plot-days", "5:x"}, "invalid number 'x' in --plot-days 5:x", false},
    {{"--plot-days", "5:5"}, "FROM must come before TO in --plot-days 5:5", false},
    {{"--plot-days", "1:2"}, "--plot-days chooses what --plot shows: name its file with --plot", false},
    {{"--plot-time", "log"}, "--plot-time chooses what --plot shows: name its file with --plot", false},
    {{"--plot-time", "Log", "--plot", "a.svg"}, "invalid time axis 'Log' in --plot-time Log: expected days or log", false},
    {{"--set", "Foo=1"}, "unknown variable 'Foo' in --set Foo=1", false},
    {{"--set", "redrawCountdown=1"}, "unknown variable 'redrawCountdown' in --set redrawCountdown=1", false},
    {{"--set", "Rm"}, "expected VAR=NUMBER in --set Rm", false},
    {{"--set", "Rm="}, "invalid number '' in --set Rm=", false},
    {{"--set", "Rm=1x"}, "invalid number '1x' in --set Rm=1x", false},
    {{"--set", "Rm= 1"}, "invalid number ' 1' in --set Rm= 1", false},
    {{"--set", "Rm=1,5"}, "invalid number '1,5' in --set Rm=1,5", false},
    {{"--set", "Rm=0x10"}, "invalid number '0x10' in --set Rm=0x10", false},
    {{"--set", "Rm=++1"}, "invalid number '++1' in --set Rm=++1", false},
    {{"--set", "Rm=+"}, "invalid number '+' in --set Rm=+", false},
    {{"--set", "Rm=nan"}, "number 'nan' is not finite in --set Rm=nan", false},
    {{"--set", "Rm=-inf"}, "number '-inf' is not finite in --set Rm=-inf", false},
    {{"--set", "Rm=1e999"}, "number '1e999' out of the range of a double in --set Rm=1e999", false},
    {{"--set", "P=0"}, "P must be positive (the model divides by it), not 0 in --set P=0", false},
    {{"--set", "dt=-0.0"}, "dt must be positive (the model divides by it), not -0 in --set dt=-0.0", false},
    {{"--set", "dt=-1e-3"}, "dt must be positive (the model divides by it), not -0.001 in --set dt=-1e-3", false},
    {{"--vars", ""}, "empty variable name in --vars ", false},
    {{"--vars", "Vm,,P"}, "empty variable name in --vars Vm,,P", false},
    {{"--vars", "Vm,"}, "empty variable name in --vars Vm,", false},
    {{"--vars", "Vm,Foo"}, "unknown variable 'Foo' in --vars Vm,Foo", false},
    {{"--vars", "Vm,P,Vm"}, "variable 'Vm' listed twice in --vars Vm,P,Vm", false},
    {{"--output="}, "empty file name in --output", false},
    {{"--png", ""}, "empty file name in --png", false},
    {{"--size", "100"}, "invalid size '100' in --size 100: expected WIDTHxHEIGHT, each from 1 to 16384", false},
    {{"--size", "0x100"}, "invalid size '0x100' in --size 0x100: expected WIDTHxHEIGHT, each from 1 to 16384", false},
    {{"--size", "100x16385"}, "invalid size '100x16385' in --size 100x16385: expected WIDTHxHEIGHT, each from 1 to 16384", false},
    {{"--size", "10x10x10"}, "invalid size '10x10x10' in --size 10x10x10: expected WIDTHxHEIGHT, each from 1 to 16384", false},
    {{"--plot", ""}, "empty file name in --plot", false},
    {{"--plot", "trend.jpg"}, "invalid picture name 'trend.jpg' in --plot trend.jpg: expected a name ending in .svg or .png", false},
    {{"--plot", "trend"}, "invalid picture name 'trend' in --plot trend: expected a name ending in .svg or .png", false},
    {{"--plot", "trend.svg.gz"}, "invalid picture name 'trend.svg.gz' in --plot trend.svg.gz: expected a name ending in .svg or .png", false},
    {{"--plot", "a.svg", "--plot-vars", "Vm,,P"}, "empty variable name in --plot-vars Vm,,P", false},
    {{"--plot", "a.svg", "--plot-vars", "Vm,Foo"}, "unknown variable 'Foo' in --plot-vars Vm,Foo", false},
    {{"--plot", "a.svg", "--plot-vars", "refRW"}, "unknown variable 'refRW' in --plot-vars refRW; did you mean 'refRw'?", false},
    {{"--plot", "a.svg", "--plot-vars", "P,Vm,P"}, "variable 'P' listed twice in --plot-vars P,Vm,P", false},
    {{"--plot-vars", "Vm"}, "--plot-vars chooses what --plot shows: name its file with --plot", false},
    {{"--output", "a.png", "--plot", "./a.png"}, "--output and --plot name the same file 'a.png'", false},
    {{"--png", "a.png", "--plot", "b/../a.png"}, "--png and --plot name the same file 'a.png'", false},
    {{"--output", "a.csv", "--png", "./a.csv"}, "--output and --png name the same file 'a.csv'", false},
    {{"--output", "a.csv", "--png", "b/../a.csv"}, "--output and --png name the same file 'a.csv'", false},
    {{"--set", "P=-2"}, "P must be positive (the model divides by it), not -2 in --set P=-2", false},
    // The limit of SrefRk counts characters, not bytes; an echo is cut between characters.
    {{"--control", "SrefRk=" + Repeated("\xc3\xa9", 2001)}, "text of 2001 characters for SrefRk, which holds at most 2000 in --control SrefRk=" + Repeated("\xc3\xa9", 53) + "...", false},
};
// clang-format on

TEST(CommandLineTest, BadCommandLinesFailWithOneLineNamingTheFault) {
    for (const BadCommandLine& bad : kBadCommandLines) {
        // Puts the expected message into each failure below, which tells the rows of the table
        // apart.
        SCOPED_TRACE(bad.message);
        const Error error = Refusal(bad.arguments);
        // The whole text is compared, so rewording an error in the parser means changing its rows
        // here as well.
        EXPECT_EQ(error.Text(), bad.message);
        EXPECT_EQ(error.usage, bad.suggestsHelp);
    }
}

TEST(CommandLineTest, NoOptionsGiveTheDefaults) {
    const CommandLine result = Parse({});
    ASSERT_EQ(result.action, OptionAction::Run);
    EXPECT_FALSE(result.saveScenario);
    const RunSettings& settings = result.settings;
    const MergedRun& run = settings.run;
    EXPECT_EQ(run.ticks, 1000);
    // Zero stands for no --every at all; it cannot be asked for, as --every 0 is refused.
    EXPECT_EQ(run.every, 0);
    EXPECT_TRUE(run.changes.empty());
    EXPECT_TRUE(run.start.empty());
    // Has to be fatal: the loop indexes the columns by the length of the variable table.
    ASSERT_EQ(run.columns.size(), kMarketVariables.size());
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        // Without --vars the columns are the whole table in its own order, the same order that the
        // help lists.
        EXPECT_EQ(run.columns[i].name, kMarketVariables[i].name);
    }
    // Controls hold text, not numbers, so a default is the decimal spelling of its value: a
    // default of 30 is kept as "30".
    for (const ParameterControl& control : kControls) {
        EXPECT_EQ(run.controlTexts[Index(control.id)], std::to_string(control.defaultValue))
            << control.name;
    }
    // Filled only when --check-end asks for a comparison.
    EXPECT_FALSE(settings.expectedEnd);
    EXPECT_TRUE(settings.outputPath.empty());
    EXPECT_TRUE(settings.picturePath.empty());
    EXPECT_EQ(settings.clientWidth, 1024);
    EXPECT_EQ(settings.clientHeight, 768);
}

TEST(CommandLineTest, ValuesAttachedOrSeparateAndNamesAbbreviated) {
    // Five ways to write the same request. A shortened name counts as long as it fits one option
    // only, so "--ev" reaches --every while "--s" is refused as ambiguous. A closing "--" with
    // nothing after it changes nothing.
    const std::vector<std::vector<std::string>> spellings{
        {"--ticks=25", "--every=5"},
        {"--ticks", "25", "--every", "5"},
        {"--tick", "25", "--ev=5"},
        {"--ticks", "7", "--every", "5", "--ticks", "25"}, // the last one counts
        {"--ticks", "25", "--every", "5", "--"},
    };
    for (const auto& arguments : spellings) {
        const CommandLine result = Parse(arguments);
        ASSERT_EQ(result.action, OptionAction::Run);
        // In the row with two --ticks this also shows that 25, given later, replaces 7.
        EXPECT_EQ(result.settings.run.ticks, 25);
        EXPECT_EQ(result.settings.run.every, 5);
    }
}

TEST(CommandLineTest, ControlTextsAreKeptAsGiven) {
    // A control's text is not read as a number here: "50x" and the empty text pass where --set
    // would refuse them. Only the name and the length are checked, and 2000 characters is the
    // longest text SrefRk takes.
    const CommandLine result = Parse({"--control", "SgainRm=50x", "--control=SrefVm=", "--control",
                                      "SUk=-5", "--control", "SrefRk=" + std::string(2000, '0')});
    ASSERT_EQ(result.action, OptionAction::Run);
    const auto& texts = result.settings.run.controlTexts;
    EXPECT_EQ(texts[Index(ControlId::SgainRm)], "50x");
    // An empty text is a value of its own and replaces the default, rather than leaving the
    // control alone.
    EXPECT_EQ(texts[Index(ControlId::SrefVm)], "");
    EXPECT_EQ(texts[Index(ControlId::SUk)], "-5");
    EXPECT_EQ(texts[Index(ControlId::SrefRk)], std::string(2000, '0'));

    // Passes only if the limit counts characters; counted in bytes, this text would be twice too
    // long.
    const std::string accented = Repeated("\xc3\xa9", 2000); // 2000 characters, 4000 bytes
    EXPECT_EQ(Parse({"--control", "SrefRk=" + accented})
                  .settings.run.controlTexts[Index(ControlId::SrefRk)],
              accented);
    // A control that no option names keeps its default text.
    EXPECT_EQ(texts[Index(ControlId::SgainVm)], "30");
}

// Two changes of the same control at one tick must keep their order, as the later one decides the
// text that stays: 5:SrefVm=1 and then 5:SrefVm=2 leave "2". An unstable sort by tick could swap
// them.
TEST(CommandLineTest, ChangesAreOrderedByTickKeepingTheGivenOrderWithinATick) {
    const CommandLine result =
        Parse({"--change", "5:SrefVm=1", "--change", "2:SUk=3", "--change", "5:SrefVm=2",
               "--change", "2:SgainRm=a=b:c", "--change", "1:SrefVm="});
    ASSERT_EQ(result.action, OptionAction::Run);
    const auto& changes = result.settings.run.changes;
    // Fatal, because the loop below runs over the changes and would read past the five expected
    // rows if there were more.
    ASSERT_EQ(changes.size(), 5U);
    const struct {
        std::int64_t tick;
        ControlId control;
        // Only the first colon and the first equals sign separate the parts: "2:SgainRm=a=b:c"
        // gives tick 2, control SgainRm and the text "a=b:c".
        std::string text;
    } expected[] = {
        {1, ControlId::SrefVm, ""},  {2, ControlId::SUk, "3"},    {2, ControlId::SgainRm, "a=b:c"},
        {5, ControlId::SrefVm, "1"}, {5, ControlId::SrefVm, "2"},
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].tick, expected[i].tick) << i;
        EXPECT_EQ(changes[i].control, expected[i].control) << i;
        EXPECT_EQ(changes[i].text, expected[i].text) << i;
    }
}

TEST(CommandLineTest, SetReadsFullNumbers) {
    const struct {
        std::string argument;
        // The setting names its variable by a pointer to member, so the row says which field of
        // Market must be chosen.
        double Market::*member;
        double value;
    } cases[] = {
        {"Rm=0.01", &Market::Rm, 0.01},   {"Rk=+1.5e2", &Market::Rk, 150},
        {"days=-0", &Market::days, -0.0}, {"dt=1E-3", &Market::dt, 0.001},
        {"Vm=.5", &Market::Vm, 0.5},      {"Vm=4.9e-324", &Market::Vm, 4.9e-324},
    };
    for (const auto& c : cases) {
        const CommandLine result = Parse({"--set", c.argument});
        ASSERT_EQ(result.action, OptionAction::Run) << c.argument << ": ";
        // Guards the access to the first setting in the lines below.
        ASSERT_EQ(result.settings.run.start.size(), 1U);
        EXPECT_EQ(result.settings.run.start[0].member, c.member) << c.argument;
        // The bits are compared because == takes -0.0 and 0.0 as equal, and "days=-0" must keep
        // its sign. It also demands the exact double nearest to the text, down to 4.9e-324, the
        // smallest positive one.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(result.settings.run.start[0].value),
                  std::bit_cast<std::uint64_t>(c.value))
            << c.argument;
    }
}

TEST(CommandLineTest, VarsPicksColumnsInTheGivenOrder) {
    // These three names do not follow the order in which the table lists them, so columns sorted
    // back into table order would fail.
    const CommandLine result = Parse({"--vars", "P,days,Vm"});
    ASSERT_EQ(result.action, OptionAction::Run);
    const auto& columns = result.settings.run.columns;
    ASSERT_EQ(columns.size(), 3U);
    // Comparing members rather than names shows that the column reads the right field of Market.
    EXPECT_EQ(columns[0].member, &Market::P);
    EXPECT_EQ(columns[1].member, &Market::days);
    EXPECT_EQ(columns[2].member, &Market::Vm);
}

TEST(CommandLineTest, FilesAndSize) {
    const CommandLine result =
        Parse({"--output", "out.csv", "--png=dir/out.png", "--size", "640x480"});
    ASSERT_EQ(result.action, OptionAction::Run);
    // Paths are kept as written, whether the value is attached with an equals sign or given as the
    // next argument.
    EXPECT_EQ(result.settings.outputPath, "out.csv");
    EXPECT_EQ(result.settings.picturePath, "dir/out.png");
    EXPECT_EQ(result.settings.clientWidth, 640);
    EXPECT_EQ(result.settings.clientHeight, 480);
}

TEST(CommandLineTest, PlotFileAndVariables) {
    // The ending may be in any mix of capitals, and ".svg" alone is enough of a name. --plot-vars
    // may come before --plot, so whether its file was named can only be judged once the options
    // are read.
    const struct {
        std::vector<std::string> arguments;
        std::string path;
        // Stays empty when --plot-vars is not given; the settings do not fill in a default choice.
        // In the last row --vars picks Rm for the columns without touching the Vm of the plot.
        std::vector<std::string> variables;
    } cases[] = {
        {{}, "", {}},
        {{"--plot", "trend.svg"}, "trend.svg", {}},
        {{"--plot=dir/Trend.PNG", "--plot-vars", "P,Yk,Vm"}, "dir/Trend.PNG", {"P", "Yk", "Vm"}},
        {{"--plot-v=days", "--plot", ".svg"}, ".svg", {"days"}},
        {{"--plot", "a.Svg", "--plot-vars", "Vm", "--vars", "Rm"}, "a.Svg", {"Vm"}},
    };
    for (const auto& c : cases) {
        const CommandLine result = Parse(c.arguments);
        ASSERT_EQ(result.action, OptionAction::Run);
        EXPECT_EQ(result.settings.plotPath, c.path);
        std::vector<std::string> variables;
        // The names are gathered first, so that a failure prints two whole lists instead of a
        // single differing entry.
        for (const MarketVariable& variable : result.settings.plotVariables)
            variables.emplace_back(variable.name);
        EXPECT_EQ(variables, c.variables) << c.path;
    }
}

TEST(CommandLineTest, HelpAndVersionActWhenReached) {
    // Reading stops at the first of the two options: the unknown --bogus after --help is never
    // reported, and --version before --help wins.
    const struct {
        std::vector<std::string> arguments;
        OptionAction action;
    } cases[] = {
        {{"--help"}, OptionAction::ShowHelp},
        {{"--version"}, OptionAction::ShowVersion},
        {{"--he"}, OptionAction::ShowHelp},
        {{"--ticks", "5", "--help", "--bogus"}, OptionAction::ShowHelp},
        {{"--version", "--help"}, OptionAction::ShowVersion},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.arguments).action, c.action) << c.arguments.front();
    }
    // An error before them counts first.
    EXPECT_EQ(Refusal({"--bogus", "--help"}).Text(), "unrecognized option '--bogus'");
    // A bad value counts as well as an unknown option, so --ticks is checked when it is reached,
    // not after the last argument.
    EXPECT_EQ(Refusal({"--ticks=0", "--version"}).Text(),
              "invalid tick count '0' in --ticks 0: expected a whole number from 1 to "
              "9223372036854775807");
}

/// The names listed in the help after `from`, up to `to`, spaces and line breaks dropped.
std::string ListedNames(const std::string& help, std::string_view from, std::string_view to) {
    // The opening names are part of the list, so the result begins with them and not after them.
    const std::size_t start = help.find(from);
    // The returned sentence cannot equal a list of names, so a help text without the list fails
    // the comparison and says why.
    if (start == std::string::npos) return "(no list starting \"" + std::string(from) + "\")";
    // The search begins at the list, so an earlier occurrence of the end mark does not cut it
    // short. If the mark is missing, the rest of the help is taken, and the comparison fails on
    // the surplus.
    const std::size_t end = help.find(to, start);
    std::string listed;
    for (const char c : help.substr(start, end - start)) {
        // Line breaks depend on how the help is wrapped. Dropping them turns "  Vm, Rm,", a break
        // and "  Rk" into "Vm,Rm,Rk", the form that CommaSeparatedNames builds.
        if (c != ' ' && c != '\n') listed += c;
    }
    return listed;
}

/// The names of a table's entries, comma-separated.
template <typename Table> std::string CommaSeparatedNames(const Table& table) {
    std::string names;
    for (const auto& entry : table) {
        // A comma goes before each name but the first, so none trails at the end.
        if (!names.empty()) names += ',';
        names += entry.name;
    }
    return names;
}

TEST(CommandLineTest, HelpNamesEveryOptionAndListsTheColumnOrder) {
    const std::string help = HelpText();
    for (const std::string_view option :
         {"--ticks", "--control", "--change", "--set", "--every", "--vars", "--output", "--png",
          "--plot", "--plot-vars", "--size", "--scenario", "--check-end", "--save-scenario",
          "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The variable list runs up to the next sentence, the control list up to the next blank line.
    EXPECT_EQ(ListedNames(help, "  Vm, Rm,", "Every number"),
              CommaSeparatedNames(kMarketVariables));
    // An empty line ends this list, so the list itself must not contain one.
    EXPECT_EQ(ListedNames(help, "  Sw, SEp,", "\n\n"), CommaSeparatedNames(kControls));
}

/// A scenario file in a directory of its own, for the options that read one.
class ScenarioFile {
public:
    // The body runs after the members are set up, so path_ already names a file in the directory.
    explicit ScenarioFile(const std::string& text) { test::WriteFile(path_, text); }
    const std::string& path() const { return path_; }

private:
    // Has to stay declared before path_: members are initialised in the order of declaration, and
    // path_ asks this one for its name.
    test::TemporaryDirectory directory_;
    std::string path_ = directory_.File("scenario.toml");
};

// The text of a recorded end after the given ticks, with 12.5 as the first value and zero for the
// rest. It comes from the writer of the program itself, so the tests read the format that it
// writes.
std::string EndAfter(std::int64_t ticks) {
    std::string text;
    EndState end{ticks, {}};
    end.values[0] = 12.5;
    AppendEndBlock(text, end);
    return text;
}

TEST(CommandLineTest, AScenarioFileIsPutTogetherWithTheOptions) {
    const ScenarioFile file("[controls]\nSrefVm = \"700\"\nSUk = \"9\"\n[start]\nRw = 900\n"
                            "[[change]]\ntick = 10\ncontrol = \"SrefVm\"\ntext = \"800\"\n"
                            "[run]\nticks = 2000\nevery = 5\nvars = [\"Vm\"]\n");
    // The change at tick 1500 lies beyond the default run of 1000 ticks and is accepted only
    // because the file sets 2000. Options are therefore measured against the file's run.
    const CommandLine result = Parse({"--scenario", file.path(), "--control", "SUk=3", "--change",
                                      "1500:SUk=4", "--change", "10:SUk=5", "--every", "7"});
    ASSERT_EQ(result.action, OptionAction::Run);
    const MergedRun& run = result.settings.run;
    EXPECT_EQ(run.ticks, 2000);
    // The option wins over the file's 5; the length and the columns, which no option gives, come
    // from the file.
    EXPECT_EQ(run.every, 7);
    ASSERT_EQ(run.columns.size(), 1U);
    EXPECT_EQ(run.columns[0].name, "Vm");
    EXPECT_EQ(run.controlTexts[Index(ControlId::SrefVm)], "700");
    // Both the file and an option set this control, and the option's text replaces "9".
    EXPECT_EQ(run.controlTexts[Index(ControlId::SUk)], "3");
    EXPECT_EQ(run.start, (std::vector<VariableSetting>{{&Market::Rw, 900}}));
    // Changes of the file and of the options are merged by tick. At tick 10 the file's comes first
    // and the option's after it, and the two given as options are put in order although 1500 was
    // given before 10.
    EXPECT_EQ(run.changes, (std::vector<ScheduledChange>{{10, ControlId::SrefVm, "800"},
                                                         {10, ControlId::SUk, "5"},
                                                         {1500, ControlId::SUk, "4"}}));
    // The file records no end, and nothing asked for a comparison.
    EXPECT_FALSE(result.settings.expectedEnd);
}

TEST(CommandLineTest, CheckEndTakesTheRecordedEnd) {
    const ScenarioFile file(EndAfter(30));
    const CommandLine result = Parse({"--check-end", "--scenario", file.path()});
    ASSERT_EQ(result.action, OptionAction::Run);
    // The file has no [run] table, so the 30 ticks come from the recorded end and not from the
    // default of 1000.
    EXPECT_EQ(result.settings.run.ticks, 30);
    // Fatal, as the lines below dereference the optional.
    ASSERT_TRUE(result.settings.expectedEnd);
    EXPECT_EQ(result.settings.expectedEnd->ticks, 30);
    EXPECT_EQ(result.settings.expectedEnd->values[0], 12.5);
}

TEST(CommandLineTest, SaveScenarioTakesTheFileWithTheOptionsWrittenIn) {
    // The file states its length only through its [end], which makes the ticks written out below
    // depend on whether that end is kept.
    const ScenarioFile file("title = \"Kept\"\n[controls]\nSrefVm = \"700\"\n" + EndAfter(30));
    const struct {
        std::vector<std::string> options;
        // An end stays true only while the run leads to it. --every and --vars change what is put
        // out and leave it; a control, a start value, a change or another length drops it, even a
        // change at the very last tick.
        bool keepsEnd;
        // The ticks written in the [run] table. Nothing is needed while the end still carries the
        // length, unless --ticks is given; once the end is dropped, its 30 must be written here or
        // the saved run would lose its length.
        std::optional<std::int64_t> ticks;
    } cases[] = {
        {{}, true, std::nullopt},
        {{"--every", "3", "--vars", "P"}, true, std::nullopt},
        {{"--ticks", "30"}, true, 30},
        {{"--ticks", "31"}, false, 31},
        {{"--control", "SUk=4"}, false, 30},
        {{"--set", "Vm=1"}, false, 30},
        {{"--change", "30:SUk=4"}, false, 30},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--scenario", file.path(), "--save-scenario",
                                           "out.toml"};
        // The options of the case come last, after the scenario file and the output name they
        // share.
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CommandLine result = Parse(arguments);
        ASSERT_EQ(result.action, OptionAction::Run);
        ASSERT_TRUE(result.saveScenario);
        EXPECT_EQ(result.scenarioOutputPath, "out.toml");
        EXPECT_EQ(result.scenario.title, "Kept");
        // Settings of the file that no option touches must come through to the saved scenario.
        EXPECT_EQ(result.scenario.controls[Index(ControlId::SrefVm)], "700");
        EXPECT_EQ(result.scenario.end.has_value(), c.keepsEnd) << testing::PrintToString(c.options);
        // With --ticks 31 the option's own length is written, in place of the 30 of the dropped
        // end.
        EXPECT_EQ(result.scenario.run.ticks, c.ticks) << testing::PrintToString(c.options);
    }
}

TEST(CommandLineTest, OptionsThatClashWithAScenarioFileAreRefused) {
    const ScenarioFile plain("[run]\nticks = 50\n");
    // A recording of 0 ticks, a length that --ticks cannot give. Once an option such as --set
    // invalidates its end there is no way left to write the length, so saving is refused; with 30
    // ticks the same option is accepted.
    const ScenarioFile recording(EndAfter(0));
    // The unknown key stands on the third line, at its first column, which the expected message
    // gives as 3:1.
    const ScenarioFile bad("[run]\nticks = 50\nspeed = 2\n");
    // A chart's name that leads to the scenario file.
    const std::string chartLink = plain.path() + ".svg";
    // The link's name ends in .svg and so passes as a picture name, while it leads to the scenario
    // file. Comparing the names as text would miss this; the files they lead to must be compared,
    // or the chart would overwrite the scenario.
    std::filesystem::create_symlink(plain.path(), chartLink);
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--scenario", plain.path(), "--change", "51:SUk=3"},
         "tick 51 outside 1..50 in --change 51:SUk=3"},
        {{"--scenario", recording.path(), "--change", "1:SUk=3"},
         "tick 1 outside a run of 0 ticks in --change 1:SUk=3"},
        {{"--scenario", bad.path()}, bad.path() + ":3:1: unknown key 'speed' in [run]"},
        {{"--check-end"},
         "--check-end compares the run with the [end] of a scenario file: name one with "
         "--scenario"},
        {{"--check-end", "--scenario", plain.path()},
         "--check-end: '" + plain.path() + "' has no [end] to compare with"},
        {{"--check-end", "--scenario", recording.path(), "--ticks", "5"},
         "--check-end: the run lasts 5 ticks, but the end recorded in '" + recording.path() +
             "' comes after 0"},
        {{"--save-scenario", "s.toml", "--png", "a.png"},
         "--save-scenario runs nothing, so --png has nothing to do"},
        {{"--save-scenario", "s.toml", "--plot", "a.svg"},
         "--save-scenario runs nothing, so --plot has nothing to do"},
        {{"--scenario", plain.path(), "--plot", chartLink},
         "--plot and --scenario name the same file '" + chartLink + "'"},
        {{"--scenario", recording.path(), "--save-scenario", "s.toml", "--set", "Vm=1"},
         "--save-scenario: a run of 0 ticks keeps its length only with the [end] of its "
         "recording, which the options no longer match"},
        {{"--scenario", plain.path(), "--png", plain.path()},
         "--png and --scenario name the same file '" + plain.path() + "'"},
        {{"--scenario="}, "empty file name in --scenario"},
        {{"--save-scenario="}, "empty file name in --save-scenario"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The arguments were built from the paths of the files above, which must exist until this
        // call, since the parser opens the scenario while it reads the command line.
        const Error error = Refusal(c.arguments);
        EXPECT_EQ(error.Text(), c.message);
        // These command lines are well formed and fail by their meaning, so no hint to --help
        // follows.
        EXPECT_FALSE(error.usage);
    }
}

} // namespace
} // namespace mirl
