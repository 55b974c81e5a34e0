/*
 * Checks the way from scenario text to a Scenario and its errors. Good texts are parsed and
 * written back by FormatScenario, and the result is compared with a canonical text; bad ones must
 * give one error line with its file, line and column. ParseScenario works on text in memory under
 * a name the caller gives, while ReadScenarioFile takes a path, so its tests write into a
 * TemporaryDirectory or read the folder MIRL_EXAMPLES_DIR names. The expected places are counted
 * by hand, so changing a text or a helper that builds one moves them.
 */
#include "mirl/scenario/scenario_parser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::TemporaryDirectory;
using test::WriteFile;

/// An [end] table with every variable, the one named `missing` left out.
std::string EndTable(std::int64_t ticks, std::string_view missing = {}) {
    std::string table = "[end]\nticks = " + std::to_string(ticks) + "\n";
    for (const MarketVariable& variable : kMarketVariables) {
        if (variable.name != missing) table += std::string(variable.name) + " = 1.5\n";
    }
    return table;
}

// Repeats a whole text, which std::string(count, char) cannot do for a character of two bytes such
// as the accented e in the author cases.
std::string Repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Parses a text that is meant to be good. A failure is recorded with ADD_FAILURE, because the
// ASSERT macros return without a value and cannot be used in a function that returns one. The
// caller then gets an empty Scenario and goes on to its own checks.
Scenario Parsed(std::string_view text) {
    Result<Scenario> result = ParseScenario(text, "test.toml");
    // The pointer is null on success, so the branch is entered, and the error read, only when the
    // parse failed.
    if (const Error* error = result ? nullptr : &result.error()) {
        ADD_FAILURE() << error->Text();
        return {};
    }
    // Calling value() on the moved Result lets the Scenario be moved out of it instead of copied.
    return std::move(result).value();
}

// A case goes through the parser and the writer together, so it pins both what is read and how it
// is laid out. ReadsEveryPart looks at the parsed values themselves.
struct GoodFile {
    std::string name;
    std::string text;
    std::string canonical; ///< the file as the writer puts the scenario read from it
};

TEST(ScenarioParserTest, GoodFilesReadAsTheyMean) {
    // The canonical form drops comments, puts title before description and then [start],
    // [[change]] and [run] in that order, with a blank line between tables. Controls go in the
    // program's order, but start values and changes keep the file's. Names are padded so that the
    // equals signs line up. Start values come back as doubles: 9007199254740993 is 2^53 + 1, which
    // a double cannot hold, so it reads as 9007199254740992.0.
    const GoodFile cases[] = {
        {"empty", "", ""},
        {"comments only", "# nothing here\n\n   # at all\n", ""},
        {"title and description", "description = '''\nfirst\nsecond'''\ntitle = 'A \"shock\"'\n",
         "title = \"A \\\"shock\\\"\"\ndescription = \"\"\"\nfirst\nsecond\"\"\"\n"},
        {"controls in the program's order; any text",
         "[controls]\nSgainRk = \"\"\nSrefVm = '600'\nSw = \"abc\"\n\"SEp\" = \"-5\"\n",
         "[controls]\nSw      = \"abc\"\nSEp     = \"-5\"\nSrefVm  = \"600\"\nSgainRk = \"\"\n"},
        {"an inline table", "controls = { SrefVm = \"600\" }\n", "[controls]\nSrefVm  = \"600\"\n"},
        {"start values in the file's order, integers as doubles",
         "[start]\nP = 2.5\nVm = 3\ndt = 1e-3\nRm = -0.0\nw = 9007199254740993\n",
         "[start]\nP       = 2.5\nVm      = 3.0\ndt      = 0.001\nRm      = -0.0\n"
         "w       = 9007199254740992.0\n"},
        {"changes at one tick keep the file's order",
         "[[change]]\ntick = 5\ncontrol = \"SrefVm\"\ntext = \"700\"\n"
         "[[change]]\ntext = \"x\"\ncontrol = \"Sw\"\ntick = 5\n"
         "[[change]]\ntick = 9\ncontrol = \"SrefVm\"\ntext = \"\"\n",
         "[[change]]\ntick    = 5\ncontrol = \"SrefVm\"\ntext    = \"700\"\n\n"
         "[[change]]\ntick    = 5\ncontrol = \"Sw\"\ntext    = \"x\"\n\n"
         "[[change]]\ntick    = 9\ncontrol = \"SrefVm\"\ntext    = \"\"\n"},
        {"changes as an inline array",
         "change = [{tick = 1, control = \"SgainRm\", text = \"20\"}]\n",
         "[[change]]\ntick    = 1\ncontrol = \"SgainRm\"\ntext    = \"20\"\n"},
        {"no changes", "change = []\n", ""},
        {"a change's author, in any order, kept as written",
         "[[change]]\nby = \"Ana \\\"A\\\" (plant)\"\ntick = 2\ncontrol = \"Sw\"\ntext = \"1\"\n"
         "[[change]]\ntick = 3\ncontrol = \"Sw\"\ntext = \"2\"\nby = 'Zo\u00e9 (watcher)'\n",
         "[[change]]\ntick    = 2\ncontrol = \"Sw\"\ntext    = \"1\"\nby      = \"Ana \\\"A\\\" "
         "(plant)\"\n\n"
         "[[change]]\ntick    = 3\ncontrol = \"Sw\"\ntext    = \"2\"\nby      = \"Zo\u00e9 "
         "(watcher)\"\n"},
        {"an author of 100 characters, counted as characters, not bytes",
         "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"1\"\nby = \"" + Repeated("\u00e9", 100) +
             "\"\n",
         "[[change]]\ntick    = 1\ncontrol = \"Sw\"\ntext    = \"1\"\nby      = \"" +
             Repeated("\u00e9", 100) + "\"\n"},
        {"run", "[run]\nvars = [\"P\", \"days\", \"Vm\"]\nevery = 50\nticks = 3000\n",
         "[run]\nticks = 3000\nevery = 50\nvars  = [\"P\", \"days\", \"Vm\"]\n"},
        {"part of run", "[run]\nevery = 1\n", "[run]\nevery = 1\n"},
        {"tables in any order",
         "[run]\nticks = 10\n[[change]]\ntick = 2\ncontrol = \"Sw\"\ntext = \"1\"\n"
         "[start]\nVm = 1.0\n",
         "[start]\nVm      = 1.0\n\n[[change]]\ntick    = 2\ncontrol = \"Sw\"\ntext    = \"1\"\n\n"
         "[run]\nticks = 10\n"},
    };
    for (const GoodFile& c : cases) {
        SCOPED_TRACE(c.name);
        // If the parse fails, the failure is already recorded in Parsed. That matters for the rows
        // whose canonical text is empty, which the empty Scenario returned then would match.
        EXPECT_EQ(FormatScenario(Parsed(c.text)), c.canonical);
    }
}

TEST(ScenarioParserTest, ReadsEveryPart) {
    // The parts have to fit each other: the change at tick 5001 lies before the end at 8000, and
    // the end names each market variable, without which the parser would refuse the text.
    const Scenario scenario =
        Parsed("title = \"Shock\"\n"
               "[controls]\nSrefRw = \"1000\"\n"
               "[start]\nRw = 500\n"
               "[[change]]\ntick = 5001\ncontrol = \"SrefRw\"\ntext = \"2000\"\n"
               "[run]\nticks = 8000\nevery = 100\nvars = [\"Rw\", \"P\"]\n" +
               EndTable(8000));
    EXPECT_EQ(scenario.title, "Shock");
    EXPECT_FALSE(scenario.description.has_value());
    // Only the control named in the text may be set. The parser leaves the others empty rather
    // than filling in defaults, which lets a later merge tell a text that was given from one that
    // was not.
    for (const ParameterControl& control : kControls) {
        EXPECT_EQ(scenario.controls[Index(control.id)].has_value(),
                  control.id == ControlId::SrefRw);
    }
    EXPECT_EQ(scenario.controls[Index(ControlId::SrefRw)], "1000");
    // The file writes the integer 500; the setting holds it as a double.
    EXPECT_EQ(scenario.start, (std::vector<VariableSetting>{{&Market::Rw, 500.0}}));
    EXPECT_EQ(scenario.changes, (std::vector<ScheduledChange>{{5001, ControlId::SrefRw, "2000"}}));
    EXPECT_EQ(scenario.run.ticks, 8000);
    EXPECT_EQ(scenario.run.every, 100);
    // These are ASSERTs because the lines below dereference the optional and index its list; going
    // on after a failure would read what is not there.
    ASSERT_TRUE(scenario.run.vars.has_value());
    ASSERT_EQ(scenario.run.vars->size(), 2U);
    EXPECT_EQ((*scenario.run.vars)[0].name, "Rw");
    EXPECT_EQ((*scenario.run.vars)[1].name, "P");
    ASSERT_TRUE(scenario.end.has_value());
    EXPECT_EQ(scenario.end->ticks, 8000);
    // EndTable writes 1.5 for each variable, so a value that was never filled in shows up,
    // whatever order the values are stored in.
    for (double value : scenario.end->values)
        EXPECT_EQ(value, 1.5);
}

TEST(ScenarioParserTest, AChangeMayComeJustAfterTheLastTick) {
    // A recording's change made once the last tick had run.
    const Scenario scenario =
        Parsed("[[change]]\ntick = 11\ncontrol = \"Sw\"\ntext = \"1\"\n" + EndTable(10));
    // With an end at tick 10, tick 11 is the last one accepted; BadFilesGetOneErrorWithItsPlace
    // has 12 refused.
    ASSERT_EQ(scenario.changes.size(), 1U);
    EXPECT_EQ(scenario.changes[0].tick, 11);
}

// An error that ends in ": " gives the place alone and leaves the words to toml++; otherwise the
// whole line must match.
struct BadFile {
    std::string name;
    std::string text;
    std::string error; ///< the error line after "test.toml:"
};

TEST(ScenarioParserTest, BadFilesGetOneErrorWithItsPlace) {
    const std::string change = "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"1\"\n";
    std::string deepKey = "a";
    // Starting at 1 makes 50,000 parts, as the first "a" is already there. Part n stands at column
    // 2n - 1, so the 65th, the first beyond the limit of 64, is at column 129, or at 130 behind
    // the bracket of a table header.
    for (int part = 1; part < 50'000; ++part)
        deepKey += ".a";
    std::string manyValues;
    // This writes 500,999 values with their commas, and the row adds the last one to make 501,000.
    // Value n stands at column 2n + 8, because "title = [" takes nine, so the last is at 1002008,
    // the place the row expects.
    for (int value = 1; value < 501'000; ++value)
        manyValues += "1,";
    std::string manyChanges;
    for (std::size_t tick = 1; tick <= kMostChanges + 1; ++tick)
        manyChanges += "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"1\"\n";
    // An unknown name is placed at the name, a wrong type or range at the value, and a missing
    // part at the header of its table: in "SrefVm = 600" the value is at column 10, and a
    // [[change]] without a tick is reported at the line of its brackets. Several rows have more
    // than one thing wrong but expect one error. "tick = 0" alone in a change also lacks a control
    // and a text, yet the bad tick is what is named, so the order of the parser's checks is part
    // of what is tested.
    const BadFile cases[] = {
        // No TOML.
        {"no value", "title =\n", "1:8: "},
        {"no closing bracket", "[controls\nSw = \"1\"\n", "1:10: "},
        {"no UTF-8", "title = \"\xFF\"\n", "1:9: "},
        {"a name twice", "[controls]\nSw = \"1\"\nSw = \"2\"\n", "3:6: "},
        {"a table twice", "[start]\nVm = 1.0\n[start]\nRm = 1.0\n", "3:1: "},
        {"an integer too large", "[run]\nticks = 99999999999999999999\n", "2:29: "},
        {"a line break the parser quotes", "[run]\nticks =n\n", "2:9: "},
        // Strings left open: named where they open.
        {"a string the line ends in", "title = \"Shock\n[controls]\nSw = \"200\"\n",
         "1:9: string not closed: its line ends before the closing quote"},
        {"a literal string the line ends in", "[controls]\nSrefVm = '600\n",
         "2:10: string not closed: its line ends before the closing quote"},
        {"a string cut by the end of the file", "title = \"Shock",
         "1:9: string not closed: its line ends before the closing quote"},
        {"a line ending in a quote escaped", "title = \"a \\\"quote\\\"\n",
         "1:9: string not closed: its line ends before the closing quote"},
        {"a string left open after a closed one and a comment",
         "title = \"x\" # \"\ndescription = 'y\r\n",
         "2:15: string not closed: its line ends before the closing quote"},
        {"a name in run.vars", "[run]\nvars = [\"Vm\", \"P]\n",
         "2:15: string not closed: its line ends before the closing quote"},
        {"a quoted key", "[controls]\n\"Sw = 1\n",
         "2:1: string not closed: its line ends before the closing quote"},
        {"a multi-line string the file ends in",
         "title = 'x'\ndescription = \"\"\"\nfirst\n\nsecond\n",
         "2:15: string not closed: the file ends before its closing quotes"},
        {"a multi-line literal string the file ends in", "description = '''first\nsecond",
         "1:15: string not closed: the file ends before its closing quotes"},
        // A control character in a string that is closed is toml++'s to word.
        {"a control character in a closed string", "title = \"a\x01b\"\n", "1:11: "},
        // Nesting that would overflow the parser's stack.
        {"a key nested 50,000 levels", deepKey + " = 1\n", "1:129: keys nested deeper than 64"},
        {"a table header as deep", "title = 'x'\n[" + deepKey + "]\n",
         "2:130: keys nested deeper than 64"},
        {"a value nested as deep", "title = " + std::string(50'000, '['),
         "1:72: arrays nested deeper than 64"},
        // More than a scenario holds, refused before the parser builds it.
        {"an array of 501,000 values", "title = [" + manyValues + "1]\n",
         "1:1002008: more values than a scenario holds (at most 501000)"},
        {"100,001 changes", manyChanges,
         "400001:1: more changes than a scenario holds (at most 100000)"},
        // Unknown names.
        {"unknown key", "name = \"x\"\n", "1:1: unknown key 'name'"},
        {"unknown table", "\n[setup]\nx = 1\n", "2:2: unknown table [setup]"},
        {"unknown array of tables", "[[changes]]\ntick = 1\n", "1:3: unknown table [[changes]]"},
        {"unknown control", "[controls]\nSw = \"1\"\nSrefXX = \"5\"\n",
         "3:1: unknown control 'SrefXX'"},
        {"control names are case-sensitive", "[controls]\nsrefvm = \"5\"\n",
         "2:1: unknown control 'srefvm'; did you mean 'SrefVm'?"},
        {"a near control name is suggested", "[controls]\nSgainVk = \"5\"\n",
         "2:1: unknown control 'SgainVk'; did you mean 'SGainVk'?"},
        {"a near variable name is suggested", "[start]\nRmm = 1\n",
         "2:1: unknown variable 'Rmm'; did you mean 'Rm'?"},
        {"a near control name in a change",
         "[[change]]\ntick = 1\ncontrol = \"SUK\"\ntext = \"1\"\n",
         "3:11: unknown control 'SUK'; did you mean 'SUk'?"},
        {"unknown variable in start", "[start]\nredrawCountdown = 1\n",
         "2:1: unknown variable 'redrawCountdown'"},
        {"unknown control in a change", "[[change]]\ntick = 1\ncontrol = \"Foo\"\ntext = \"1\"\n",
         "3:11: unknown control 'Foo'"},
        {"unknown key in a change", "[[change]]\ntick = 1\nwhen = 3\n",
         "3:1: unknown key 'when' in [[change]]"},
        {"unknown key in run", "[run]\nticks = 5\nsize = 3\n", "3:1: unknown key 'size' in [run]"},
        {"a change's author as a number",
         "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"1\"\nby = 3\n",
         "5:6: expected a string for change.by, found an integer"},
        {"an empty author", "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"1\"\nby = \"\"\n",
         "5:6: change.by: author of 0 characters (1 to 100 allowed)"},
        {"an author of 101 characters",
         "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"1\"\nby = \"" + std::string(101, 'a') +
             "\"\n",
         "5:6: change.by: author of 101 characters (1 to 100 allowed)"},
        {"unknown variable in run.vars", "[run]\nvars = [\"Vm\", \"Foo\"]\n",
         "2:15: unknown variable 'Foo'"},
        {"a near variable in run.vars", "[run]\nvars = [\"Vm\", \"YKset\"]\n",
         "2:15: unknown variable 'YKset'; did you mean 'YkSet'?"},
        {"unknown variable in end", "[end]\nticks = 1\nFoo = 1.0\n", "3:1: unknown variable 'Foo'"},
        {"a name with a control character", "\"a\\u0001b\" = 1\n", "1:1: unknown key 'a\\x01b'"},
        {"a table name with a line break", "[\"a\\nb\"]\n", "1:2: unknown table [a\\nb]"},
        {"a long name is cut", "[start]\n" + std::string(70, 'v') + " = 1\n",
         "2:1: unknown variable '" + std::string(60, 'v') + "...'"},
        // Wrong types.
        {"title not a string", "title = 5\n", "1:9: expected a string for title, found an integer"},
        {"description not a string", "description = [\"a\"]\n",
         "1:15: expected a string for description, found an array"},
        {"controls not a table", "controls = \"Sw\"\n",
         "1:12: expected a table for controls, found a string"},
        {"a control's text as a number", "[controls]\nSrefVm = 600\n",
         "2:10: expected a string for controls.SrefVm, found an integer: write \"600\""},
        {"a control's text as a float", "[controls]\nSrefVm = 6.5\n",
         "2:10: expected a string for controls.SrefVm, found a float"},
        {"a start value as a string", "[start]\nVm = \"1\"\n",
         "2:6: expected a number for start.Vm, found a string"},
        {"a start value as a boolean", "[start]\nVm = true\n",
         "2:6: expected a number for start.Vm, found a boolean"},
        {"change as a table", "[change]\ntick = 1\n",
         "1:1: expected an array of tables [[change]] for change, found a table"},
        {"change as an array of numbers", "change = [1]\n",
         "1:11: expected a table for a change, found an integer"},
        {"a tick as a float", "[[change]]\ntick = 1.0\n",
         "2:8: expected an integer for change.tick, found a float"},
        {"a change's control as a number", "[[change]]\ntick = 1\ncontrol = 3\n",
         "3:11: expected a string for change.control, found an integer"},
        {"a change's text as a number", "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = 3\n",
         "4:8: expected a string for change.text, found an integer"},
        {"run.ticks as a string", "[run]\nticks = \"5\"\n",
         "2:9: expected an integer for run.ticks, found a string"},
        {"run.vars as a string", "[run]\nvars = \"Vm\"\n",
         "2:8: expected an array of variable names for run.vars, found a string"},
        {"run.vars holding a number", "[run]\nvars = [\"Vm\", 3]\n",
         "2:15: expected a string for a name in run.vars, found an integer"},
        {"end.ticks as a float", "[end]\nticks = 5.0\n",
         "2:9: expected an integer for end.ticks, found a float"},
        {"an end value as a date", "[end]\nticks = 1\nVm = 2024-01-01\n",
         "3:6: expected a number for end.Vm, found a date"},
        // Values out of range.
        {"a tick of 0", "[[change]]\ntick = 0\n", "2:8: change.tick must be at least 1, not 0"},
        {"a negative tick", "[[change]]\ntick = -3\n",
         "2:8: change.tick must be at least 1, not -3"},
        {"run.ticks 0", "[run]\nticks = 0\n", "2:9: run.ticks must be at least 1, not 0"},
        {"run.every 0", "[run]\nevery = 0\n", "2:9: run.every must be at least 1, not 0"},
        {"end.ticks below 0", "[end]\nticks = -1\n", "2:9: end.ticks must be at least 0, not -1"},
        {"inf", "[start]\nVm = inf\n", "2:6: expected a finite number for start.Vm, found inf"},
        {"-inf", "[start]\nVm = -inf\n", "2:6: expected a finite number for start.Vm, found -inf"},
        {"nan", "[start]\nVm = nan\n", "2:6: expected a finite number for start.Vm, found nan"},
        {"nan at the end", EndTable(5, "Vm") + "Vm = +nan\n",
         "57:6: expected a finite number for end.Vm, found nan"},
        {"a price of 0", "[start]\nVm = 1.0\nP = 0\n",
         "3:5: P must be positive (the model divides by it), not 0"},
        {"a tick length of -0.0", "[start]\ndt = -0.0\n",
         "2:6: dt must be positive (the model divides by it), not -0"},
        {"a start text too long", "[controls]\nSrefRk = \"" + std::string(2001, '1') + "\"\n",
         "2:10: text of 2001 characters for SrefRk, which holds at most 2000"},
        {"a change's text too long",
         "[[change]]\ntick = 1\ncontrol = \"SrefRk\"\ntext = \"" + std::string(2001, '1') + "\"\n",
         "4:8: text of 2001 characters for SrefRk, which holds at most 2000"},
        {"no variable in run.vars", "[run]\nvars = []\n", "2:8: run.vars names no variable"},
        {"a variable twice in run.vars", "[run]\nvars = [\"Vm\", \"P\", \"Vm\"]\n",
         "2:20: variable 'Vm' listed twice"},
        // Missing parts.
        {"a change without a tick", "\n[[change]]\ncontrol = \"Sw\"\ntext = \"1\"\n",
         "2:1: missing tick in [[change]]"},
        {"a change without a control", change + "[[change]]\ntick = 1\ntext = \"1\"\n",
         "5:1: missing control in [[change]]"},
        {"a change without a text", "[[change]]\ntick = 1\ncontrol = \"Sw\"\n",
         "1:1: missing text in [[change]]"},
        {"an end without ticks", "[end]\nVm = 1.0\n", "1:1: missing ticks in [end]"},
        {"an end without a variable", EndTable(5, "wantK"),
         "1:1: missing variable 'wantK' in [end]"},
        // One part against another.
        {"ticks going down",
         change + "[[change]]\ntick = 3\ncontrol = \"Sw\"\ntext = \"1\"\n" +
             "[[change]]\ntick = 2\ncontrol = \"Sw\"\ntext = \"1\"\n",
         "10:8: tick 2 comes before tick 3 of the change above: changes go in tick order"},
        {"a change after the end",
         change + "[[change]]\ntick = 12\ncontrol = \"Sw\"\ntext = \"1\"\n" + EndTable(10),
         "6:8: tick 12 comes after the end at tick 10"},
    };
    for (const BadFile& c : cases) {
        // Names the row in each failure, which matters most for the rows whose text is too large
        // to be told apart by sight.
        SCOPED_TRACE(c.name);
        const Result<Scenario> result = ParseScenario(c.text, "test.toml");
        const Error* error = result ? nullptr : &result.error();
        // Stops the whole test, rows after this one included, because the next line dereferences
        // the pointer.
        ASSERT_NE(error, nullptr);
        const std::string line = error->Text();
        if (c.error.ends_with(": ")) {
            // A TOML syntax error: toml++ words it; the place is ours to check.
            EXPECT_TRUE(line.starts_with("test.toml:" + c.error)) << line;
            // "test.toml:" is 10 characters, so the place ends at c.error.size() + 10. Asking for
            // more than 12 beyond c.error means at least three characters of message after it, so
            // a place without words fails.
            EXPECT_GT(line.size(), c.error.size() + 12) << line;
        } else {
            EXPECT_EQ(line, "test.toml:" + c.error);
        }
        // An error must stay on one line even when the text it quotes holds a line break. The
        // table name "a\nb" is therefore expected with a backslash and an n, and the same goes for
        // what toml++ quotes.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

TEST(ScenarioParserTest, ReadsAFileAndNamesOneItCannotRead) {
    TemporaryDirectory directory;
    const std::string good = directory.File("good.toml");
    WriteFile(good, "title = \"x\"\n");
    const Result<Scenario> read = ReadScenarioFile(good);
    // ASSERT is needed before value(), which has a Scenario to give only when the read succeeded.
    ASSERT_TRUE((read).ok());
    EXPECT_EQ(read.value().title, "x");

    const std::string bad = directory.File("bad.toml");
    WriteFile(bad, "\n\nfoo = 1\n");
    const Result<Scenario> wrong = ReadScenarioFile(bad);
    ASSERT_TRUE(!(wrong).ok());
    EXPECT_EQ(wrong.error().Text(), bad + ":3:1: unknown key 'foo'");

    const std::string missing = directory.File("missing.toml");
    const Result<Scenario> absent = ReadScenarioFile(missing);
    ASSERT_TRUE(!(absent).ok());
    // No line or column follows the path, as nothing was read. The words after "cannot read" are
    // the system's own for the error, so this expects a POSIX system and English messages.
    EXPECT_EQ(absent.error().Text(), missing + ": cannot read: No such file or directory");

    // On Linux a directory can be opened for reading and fails only when it is read. A reader that
    // checked the opening alone would take the folder for an empty file, and empty text is a good
    // scenario.
    const Result<Scenario> folder = ReadScenarioFile(directory.path().string());
    ASSERT_TRUE(!(folder).ok());
    EXPECT_EQ(folder.error().Text(), directory.path().string() + ": cannot read: Is a directory");
}

TEST(ScenarioParserTest, AFileLargerThanAScenarioHoldsIsNotRead) {
    TemporaryDirectory directory;
    const std::string path = directory.File("large.toml");
    // 16 times 2^20, or 16,777,216 bytes. The number is written out again here, so a change to the
    // reader's limit has to be made in this line and in the message below as well.
    constexpr std::size_t kCap = std::size_t{16} << 20U;
    // Blank lines up to the cap read as an empty scenario; one byte more is refused unread.
    WriteFile(path, std::string(kCap, '\n'));
    // The limit itself is still allowed. Line breaks are the plainest filling: they are good TOML
    // and set nothing, so size alone decides between this file and the next.
    EXPECT_TRUE((ReadScenarioFile(path)).ok());
    WriteFile(path, std::string(kCap + 1, '\n'));
    const Result<Scenario> large = ReadScenarioFile(path);
    ASSERT_TRUE(!(large).ok());
    // The error names the path but no line, since the size is refused before parsing.
    EXPECT_EQ(large.error().Text(), path + ": larger than 16 MiB, more than a scenario holds");
}

TEST(ScenarioParserTest, EveryExampleReads) {
    int examples = 0;
    // Looks at the folder itself and not at folders inside it. If it is missing the iterator
    // throws, which GoogleTest reports as a failure of this test. The order of the entries is not
    // specified, so the trace names the file.
    for (const auto& entry : std::filesystem::directory_iterator(MIRL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".toml") continue;
        SCOPED_TRACE(entry.path().string());
        const Result<Scenario> result = ReadScenarioFile(entry.path().string());
        if (const Error* error = result ? nullptr : &result.error()) {
            // Records the failure and goes on, so that one run lists all the examples that do not
            // read.
            ADD_FAILURE() << error->Text();
        }
        ++examples;
    }
    // Without this the test would pass on a folder with no .toml file in it, having read nothing.
    // The count includes examples that failed, so it tells only that some were found.
    EXPECT_GT(examples, 0);
}

} // namespace
} // namespace mirl
