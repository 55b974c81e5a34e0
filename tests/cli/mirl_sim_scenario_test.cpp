/*
 * Writes scenario texts into temporary directories, runs the simulator on them as a child process,
 * and compares exit status, both output streams and the directory's entries with literal texts or
 * with the output of a second run. Recordings are made inside the test process instead: a Session
 * goes through Record, which drives a Market and a ScenarioRecorder side by side, so a replay by
 * the child is held against the model linked into the test. ReadScenario and VariableIndex then
 * open such files to look up or alter recorded values. The tests share no state, since each makes
 * its own directory; within a test one path is often rewritten from case to case, so checks of the
 * directory's entries depend on what earlier cases left there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "csv_table.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_recorder.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "mirl_sim_process.hpp"
#include "process_runner.hpp"
#include "temporary_directory.hpp"

// mirl-sim with scenario files, seen from the outside: a file runs as the command line that says
// the same, options merge with it, a recording replays to its recorded end, bad files are
// reported with their place, and a saved scenario runs as what it was saved from.

namespace mirl {
namespace {

using test::ExpectCleanFailure;
using test::Lines;
using test::ParseCsv;
using test::ProcessResult;
using test::ReadFile;
using test::Sim;
using test::TemporaryDirectory;
using test::WriteFile;

/// `arguments` followed by `more`.
std::vector<std::string> Joined(std::vector<std::string> arguments,
                                const std::vector<std::string>& more) {
    // The by-value parameter is the copy that grows, so a list passed by name, such as a case's
    // options, can be used again for the next run.
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

/// Runs mirl-sim expecting success and returns its standard output.
std::string SimOutput(const std::vector<std::string>& arguments) {
    // These are EXPECTs because a gtest ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets whatever was printed, but the test is already marked
    // as failed.
    const ProcessResult result = Sim(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

// Without a precision, to_chars writes the fewest digits that read back to the same double, so two
// neighbouring doubles never share a text. It adds no terminator; the returned ptr marks the end
// of the digits, and 32 characters are more than the longest such text needs.
std::string Shortest(double value) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The position in kMarketVariables is also the index into the values of a recorded end. A name not
// in the table gives the table's size, one past the last index, so callers must pass names that
// exist.
std::size_t VariableIndex(std::string_view name) {
    const auto found = std::find_if(kMarketVariables.begin(), kMarketVariables.end(),
                                    [&](const MarketVariable& v) { return v.name == name; });
    return static_cast<std::size_t>(found - kMarketVariables.begin());
}

/// An [end] table of zeros after `ticks` ticks: a run's rows do not depend on its values.
std::string EndOfZeros(std::int64_t ticks) {
    // The library's own writer formats the table. Callers append it where only the length matters:
    // with 150 and no [run] table, the run lasts 150 ticks.
    std::string text;
    AppendEndBlock(text, EndState{ticks, {}});
    return text;
}

/// A session in the window as the recorder sees it: the texts at start, the changes typed in
/// (each just before its tick; one at ticks + 1 came after the last tick), the ticks run.
struct Session {
    // Controls without a text here start at their default value; the start settings are applied
    // after the controls.
    Scenario opening;
    // Must be in ascending tick order, from 1 to ticks + 1, because Record walks the list once
    // with a single index. Changes at one tick are applied in list order.
    std::vector<ScheduledChange> changes;
    std::int64_t ticks = 0;
};

/// Records `session` into `path` as the window would, driving the model directly: InitModel
/// reading the texts, each change's handler run just before its tick, the end after the last.
void Record(const Session& session, const std::string& path) {
    // The ASSERTs need a function returning void, and a failing one leaves only this function: the
    // calling test runs on with an unfinished recording, already marked as failed.
    ScenarioRecorder recorder;
    const Status started = recorder.Start(path, session.opening);
    ASSERT_TRUE(started) << started.error().Text();
    Market market;
    // ValueOf is given the control's minimum along with the text, here and for the changes below,
    // so a text such as "abc" still yields a value instead of failing the session.
    market.InitModel([&](ControlId id) {
        const std::optional<std::string>& text = session.opening.controls[Index(id)];
        return text ? ValueOf(*text, ControlOf(id).minValue) : DefaultControlValue(id);
    });
    // The start values must come after InitModel, which would otherwise overwrite them: in
    // ClassSession this is what makes Rw begin at 900.
    for (const VariableSetting& setting : session.opening.start) {
        market.*setting.member = setting.value;
    }
    std::size_t next = 0;
    // The loop runs one step past the last tick so that a change typed after it is still recorded
    // and applied. With 3000 ticks, step 3001 handles the change to "800" and then skips Tick.
    for (std::int64_t tick = 1; tick <= session.ticks + 1; ++tick) {
        for (; next < session.changes.size() && session.changes[next].tick == tick; ++next) {
            const ScheduledChange& change = session.changes[next];
            // The recorder is told how many ticks have been completed, not which tick comes next:
            // a change placed before tick 137 is passed as 136.
            ASSERT_TRUE(recorder.RecordChange(tick - 1, change.control, change.text));
            ApplyControlValue(market, change.control,
                              ValueOf(change.text, ControlOf(change.control).minValue));
        }
        if (tick <= session.ticks) market.Tick();
    }
    // A change at tick 0, beyond ticks + 1 or out of order never matches the loop's tick and
    // blocks those behind it, so an index short of the size reveals it.
    ASSERT_EQ(next, session.changes.size()) << "a change outside the session";
    // Finish is handed the market as it stands now, so it must follow the late change: the
    // recorded end holds that change although no tick ever ran with it.
    ASSERT_TRUE(recorder.Finish(session.ticks, market)) << recorder.error();
}

/// A session with changes at irregular moments, several at one tick, texts the value rule reads
/// as the minimum, and a change typed after the last tick.
Session ClassSession() {
    Session session;
    session.opening.title = "Recorded in class";
    session.opening.controls[Index(ControlId::SgainVm)] = "12";
    // No later change touches this control, so gainRk is still 0 in the recorded end. The test
    // that records 0 as -0 depends on that.
    session.opening.controls[Index(ControlId::SgainRk)] = "0";
    session.opening.start = {{&Market::Rw, 900}};
    // The two changes at tick 137 set the same control, so their order decides the result: 25
    // stays. The last two give refVm 450 for the final tick and 800 only in the recorded end,
    // which lets a test tell the two states apart.
    session.changes = {
        {1, ControlId::SrefVm, "600"},    {137, ControlId::SgainRm, "20"},
        {137, ControlId::SgainRm, "25"},  {900, ControlId::Sw, "abc"},
        {2501, ControlId::SUk, "7"},      {3000, ControlId::SrefVm, "450"},
        {3001, ControlId::SrefVm, "800"},
    };
    session.ticks = 3000;
    return session;
}

// An unreadable file is recorded as a failure without stopping the test, and a default Scenario is
// returned in its place. Callers that go on to read the end need a file that has one.
Scenario ReadScenario(const std::string& path) {
    Result<Scenario> result = ReadScenarioFile(path);
    if (const Error* error = result ? nullptr : &result.error()) {
        ADD_FAILURE() << error->Text();
        return {};
    }
    return std::move(result).value();
}

// One run said in two ways: the text of a scenario file, and the options that must print the same
// CSV without it.
struct SameRun {
    std::string name;
    std::string file;
    std::vector<std::string> commandLine;
};

TEST(MirlSimScenarioTest, AFileGivesTheCsvOfTheCommandLineThatSaysTheSame) {
    // The empty file against no options pins that both take the same defaults. Numbers are spelled
    // differently on purpose, 2.5e1 against 25, since the values must agree and not their texts.
    // Where Sw starts at "300", w is set to 300 as well, because a start text for the wage is
    // refused unless the start agrees with it.
    const SameRun cases[] = {
        {"nothing", "", {}},
        {"controls",
         "[controls]\nSgainVm = \"10\"\nSUk = \"abc\"\nSw = \"300\"\n[start]\nw = 300\n"
         "[run]\nticks = 200\nevery = 40\n",
         {"--control", "SgainVm=10", "--control", "SUk=abc", "--control", "Sw=300", "--set",
          "w=300", "--ticks", "200", "--every", "40"}},
        {"start values",
         "[start]\nRw = 900\nP = 2.5e1\nVm = -0.0\n[run]\nticks = 100\n",
         {"--set", "Rw=900", "--set", "P=25", "--set", "Vm=-0.0", "--ticks", "100"}},
        {"changes, two at one tick",
         "[[change]]\ntick = 100\ncontrol = \"SrefVm\"\ntext = \"650\"\n"
         "[[change]]\ntick = 100\ncontrol = \"SgainRm\"\ntext = \"20\"\n"
         "[[change]]\ntick = 200\ncontrol = \"Sw\"\ntext = \"x\"\n"
         "[run]\nticks = 300\nevery = 7\nvars = [\"refVm\", \"gainRm\", \"w\", \"Vm\"]\n",
         {"--change", "100:SrefVm=650", "--change", "100:SgainRm=20", "--change", "200:Sw=x",
          "--ticks", "300", "--every", "7", "--vars", "refVm,gainRm,w,Vm"}},
        {"what to print",
         "[run]\nticks = 30\nevery = 10\nvars = [\"P\", \"days\", \"Vm\"]\n",
         {"--ticks", "30", "--every", "10", "--vars", "P,days,Vm"}},
        {"a recording runs to its end",
         "[controls]\nSrefRw = \"1500\"\n[[change]]\ntick = 40\ncontrol = \"SUw\"\ntext = "
         "\"45\"\n" +
             EndOfZeros(150),
         {"--control", "SrefRw=1500", "--change", "40:SUw=45", "--ticks", "150"}},
        {"the example",
         ReadFile(MIRL_EXAMPLES_DIR "/wage-shock.toml"),
         {"--control", "SrefRw=1000", "--change", "5001:SrefRw=2000", "--ticks", "25000", "--every",
          "250", "--vars", "Rw,refRw,Hw,workW,Yw,spendW,Rm,Vm,P"}},
    };
    TemporaryDirectory directory;
    const std::string path = directory.File("scenario.toml");
    for (const SameRun& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.file);
        const std::string fromFile = SimOutput({"--scenario", path});
        EXPECT_EQ(fromFile, SimOutput(c.commandLine));
        // Two empty outputs would also be equal, so at least the header and one row are required.
        EXPECT_GE(Lines(fromFile).size(), 2U);
    }
}

// A run given by a file and options together, and the one command line it must amount to.
struct Merge {
    std::string name;
    std::string file;
    std::vector<std::string> options;
    std::vector<std::string> commandLine; ///< the same run without the file
};

TEST(MirlSimScenarioTest, TheOptionsOverrideAndMergeWithTheFile) {
    // Two changes of one control at one tick, so that a merge which kept one change per tick or
    // reordered them would show.
    const std::string changes = "[[change]]\ntick = 5\ncontrol = \"SrefVm\"\ntext = \"700\"\n"
                                "[[change]]\ntick = 5\ncontrol = \"SrefVm\"\ntext = \"800\"\n"
                                "[[change]]\ntick = 9\ncontrol = \"SUk\"\ntext = \"3\"\n";
    // In the merged changes tick 5 sets SrefVm to 700, 800 and then 900, and the option for tick 3
    // goes in front although it was given last. When --ticks shortens a recording from 100 to 50
    // ticks, the file's own change at tick 80 is dropped silently, whereas a --change outside the
    // run is an error. The last case checks that range against the file's 2000 ticks, so tick 1500
    // is accepted.
    const Merge cases[] = {
        {"--control over the file's control",
         "[controls]\nSrefVm = \"700\"\nSUk = \"9\"\n[run]\nticks = 50\nevery = 10\n"
         "vars = [\"refVm\", \"Uk\"]\n",
         {"--control", "SrefVm=900"},
         {"--control", "SrefVm=900", "--control", "SUk=9", "--ticks", "50", "--every", "10",
          "--vars", "refVm,Uk"}},
        {"--set over the file's value",
         "[start]\nRw = 900\nVm = 300\n[run]\nticks = 50\n",
         {"--set", "Rw=800"},
         {"--set", "Vm=300", "--set", "Rw=800", "--ticks", "50"}},
        // At tick 5 the last change counts: the option's, since the file's come first.
        {"--change merged by tick, the file's first",
         changes + "[run]\nticks = 12\nevery = 1\n",
         {"--change", "5:SrefVm=900", "--change", "3:SrefVm=600"},
         {"--change", "3:SrefVm=600", "--change", "5:SrefVm=700", "--change", "5:SrefVm=800",
          "--change", "5:SrefVm=900", "--change", "9:SUk=3", "--ticks", "12", "--every", "1"}},
        {"--ticks, --every and --vars over [run]",
         "[run]\nticks = 50\nevery = 10\nvars = [\"Vm\"]\n",
         {"--ticks", "30", "--every", "7", "--vars", "P,Rm"},
         {"--ticks", "30", "--every", "7", "--vars", "P,Rm"}},
        {"--ticks over a recording's end, its later changes left out",
         "[[change]]\ntick = 20\ncontrol = \"SrefVm\"\ntext = \"700\"\n"
         "[[change]]\ntick = 80\ncontrol = \"SrefVm\"\ntext = \"900\"\n" +
             EndOfZeros(100),
         {"--ticks", "50", "--every", "10", "--vars", "refVm"},
         {"--change", "20:SrefVm=700", "--ticks", "50", "--every", "10", "--vars", "refVm"}},
        {"a --change beyond the default length within the file's",
         "[run]\nticks = 2000\nvars = [\"refVm\"]\n",
         {"--change", "1500:SrefVm=700"},
         {"--change", "1500:SrefVm=700", "--ticks", "2000", "--vars", "refVm"}},
    };
    TemporaryDirectory directory;
    const std::string path = directory.File("scenario.toml");
    for (const Merge& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.file);
        EXPECT_EQ(SimOutput(Joined({"--scenario", path}, c.options)), SimOutput(c.commandLine));
    }
}

TEST(MirlSimScenarioTest, AChangeOptionMustFallInTheFilesRun) {
    TemporaryDirectory directory;
    const std::string path = directory.File("short.toml");
    // The limit comes from the file's own length, 50, so tick 51 is the nearest one that must be
    // refused.
    WriteFile(path, "[run]\nticks = 50\n");
    ExpectCleanFailure(Sim({"--scenario", path, "--change", "51:SrefVm=5"}),
                       "tick 51 outside 1..50 in --change 51:SrefVm=5");
}

TEST(MirlSimScenarioTest, AReplayEndsInTheRecordedState) {
    TemporaryDirectory directory;
    const std::string recording = directory.File("class.toml");
    const std::string csv = directory.File("run.csv");
    const Session session = ClassSession();
    Record(session, recording);

    // With --check-end and no --output, standard output holds the verdict alone and no rows. The
    // count of 55 is written out here and in the tests below, so it must follow any change in the
    // number of variables compared.
    const ProcessResult check = Sim({"--scenario", recording, "--check-end"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out,
              "mirl-sim: all 55 variables identical to the recorded end after 3000 ticks\n");
    EXPECT_EQ(check.err, "");

    // The CSV goes to --output only, and holds what the plain replay prints. Its last row is
    // the state the last tick left, before the change typed after it.
    const ProcessResult written =
        Sim({"--scenario", recording, "--check-end", "--output", csv, "--vars", "refVm"});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, check.out);
    const std::string plain = SimOutput({"--scenario", recording, "--vars", "refVm"});
    EXPECT_EQ(ReadFile(csv), plain);
    EXPECT_EQ(ParseCsv(plain).Number(0, "refVm"), 450);
    // Record applied the change of tick 3001 after the last Tick and before Finish, so the end has
    // 800 where the last row has 450. The check above passes only if the replay applies that
    // change too.
    EXPECT_EQ(ReadScenario(recording).end->values[VariableIndex("refVm")], 800);
}

// A recording whose end is altered by hand, and the verdict it must lead to.
struct Tampering {
    std::string name;
    /// Variables of the end and how their recorded values change.
    std::vector<std::pair<std::string, std::function<double(double)>>> edits;
    std::string named; ///< the variable the verdict names
    // How many variables the verdict counts as differing; the edits of a case are on distinct
    // variables, so it equals their number.
    int differing;
};

TEST(MirlSimScenarioTest, AnEndThatDiffersIsNamedWithBothValues) {
    // The smallest possible step upwards, which any tolerance in the comparison would swallow.
    const auto nextUp = [](double v) {
        return std::nextafter(v, std::numeric_limits<double>::infinity());
    };
    // The values 0 and -0 are equal under ==, so the second case passes only if the comparison
    // also sees the sign. The third case edits days first and still expects Rm to be named: the
    // variable table's order decides, not the size of the difference or the order of the edits.
    const Tampering cases[] = {
        {"one unit in the last place", {{"Vm", nextUp}}, "Vm", 1},
        {"0 recorded as -0", {{"gainRk", [](double v) { return -v; }}}, "gainRk", 1},
        {"the first in the table's order is named",
         {{"days", nextUp}, {"Rk", [](double v) { return v + 1; }}, {"Rm", nextUp}},
         "Rm",
         3},
    };
    TemporaryDirectory directory;
    const std::string recording = directory.File("class.toml");
    const std::string tampered = directory.File("tampered.toml");
    Record(ClassSession(), recording);
    const Scenario original = ReadScenario(recording);
    // The edit for gainRk only flips a sign, so it makes 0 into -0 only if the recorded value is a
    // positive zero; these two checks hold that precondition.
    ASSERT_EQ(original.end->values[VariableIndex("gainRk")], 0.0);
    ASSERT_FALSE(std::signbit(original.end->values[VariableIndex("gainRk")]));

    for (const Tampering& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the edits of one from adding to the next.
        Scenario scenario = original;
        for (const auto& [name, edit] : c.edits) {
            double& value = scenario.end->values[VariableIndex(name)];
            value = edit(value);
        }
        // The writer must give digits that read back exactly, or the change of one unit in the
        // last place would be lost on the way to the child process.
        WriteFile(tampered, FormatScenario(scenario));
        const std::size_t named = VariableIndex(c.named);
        const ProcessResult result = Sim({"--scenario", tampered, "--check-end"});
        // Status 1 means the run finished and its end differs; status 2 is left for commands that
        // are refused.
        EXPECT_EQ(result.exitCode, 1);
        // Only the recorded end was altered, not what leads to it, so this run still reaches the
        // original values: the altered value is printed as recorded and the original one as this
        // run's.
        EXPECT_EQ(result.out, "mirl-sim: " + c.named +
                                  " differs from the recorded end after 3000 ticks: recorded " +
                                  Shortest(scenario.end->values[named]) + ", this run " +
                                  Shortest(original.end->values[named]) + " (" +
                                  std::to_string(c.differing) + " of 55 variables differ)\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(MirlSimScenarioTest, CheckEndNeedsARecordingOfTheRunsLength) {
    TemporaryDirectory directory;
    const std::string plain = directory.File("plain.toml");
    const std::string recording = directory.File("recording.toml");
    WriteFile(plain, "[run]\nticks = 10\n");
    // An end of zeros is enough, since the command is refused over the lengths, 9 against 10,
    // before any verdict on the values is printed.
    WriteFile(recording, EndOfZeros(10));
    const struct {
        std::vector<std::string> arguments;
        std::string fragment;
    } cases[] = {
        {{"--check-end"}, "--check-end compares the run with the [end] of a scenario file"},
        {{"--scenario", plain, "--check-end"},
         "--check-end: '" + plain + "' has no [end] to compare with"},
        {{"--scenario", recording, "--check-end", "--ticks", "9"},
         "--check-end: the run lasts 9 ticks, but the end recorded in '" + recording +
             "' comes after 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        ExpectCleanFailure(Sim(c.arguments), c.fragment);
    }
}

// A scenario file that must be refused, with the start of the message that follows the file's
// path.
struct BadFile {
    std::string name;
    std::string text;
    std::string place; ///< "LINE:COLUMN: " and what is wrong, or the start of it
};

TEST(MirlSimScenarioTest, ABadFileIsReportedWithItsPlaceAndNothingIsWritten) {
    const std::string change5 = "[[change]]\ntick = 5\ncontrol = \"Sw\"\ntext = \"1\"\n";
    const std::string change3 = "[[change]]\ntick = 3\ncontrol = \"Sw\"\ntext = \"1\"\n";
    const BadFile cases[] = {
        {"no TOML", "[run\nticks = 5\n", "1:5: "},
        {"an unknown key", "title = \"t\"\nspeed = 3\n", "2:1: unknown key 'speed'"},
        {"an unknown control", "[controls]\nSrefXX = \"5\"\n", "2:1: unknown control 'SrefXX'"},
        {"a wrong type", "[run]\nticks = \"5\"\n",
         "2:9: expected an integer for run.ticks, found a string"},
        {"ticks out of order", change5 + change3,
         "6:8: tick 3 comes before tick 5 of the change above: changes go in tick order"},
        {"a change after the end", change5 + EndOfZeros(3), "2:8: tick 5 comes after the end"},
        {"a price of 0", "[start]\nP = 0.0\n",
         "2:5: P must be positive (the model divides by it), not 0"},
    };
    TemporaryDirectory directory;
    const std::string path = directory.File("bad.toml");
    const std::string csv = directory.File("keep.csv");
    const std::string saved = directory.File("saved.toml");
    WriteFile(csv, "precious\n");
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.text);
        // The file is read before any of the three uses of it, so all of them must give the same
        // report, and neither the CSV nor the saved scenario may be touched.
        for (const auto& more : {std::vector<std::string>{"--output", csv},
                                 std::vector<std::string>{"--save-scenario", saved},
                                 std::vector<std::string>{"--check-end"}}) {
            const ProcessResult result = Sim(Joined({"--scenario", path}, more));
            ExpectCleanFailure(result, "mirl-sim: " + path + ":" + c.place);
            // ExpectCleanFailure would also accept a second line with the hint to --help; for a
            // fault inside a file that line must be absent.
            EXPECT_EQ(Lines(result.err).size(), 1U);
        }
        EXPECT_EQ(ReadFile(csv), "precious\n");
        EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"bad.toml", "keep.csv"}));
    }
    // A file that cannot be opened has no line or column, so the system's reason follows the path
    // directly.
    const std::string missing = directory.File("missing.toml");
    ExpectCleanFailure(Sim({"--scenario", missing, "--output", csv}),
                       "mirl-sim: " + missing + ": cannot read: No such file or directory");
    EXPECT_EQ(ReadFile(csv), "precious\n");
}

// The wage's start text is not read at start: a text that would show another wage than the run
// has is refused by every command, with the way to what it meant, unless the start agrees.
TEST(MirlSimScenarioTest, AStartTextTheStartDoesNotReadMustAgreeWithTheStart) {
    TemporaryDirectory directory;
    const std::string file = directory.File("wage.toml");
    WriteFile(file, "title = \"A wage of 250\"\n[controls]\nSw = \"250\"\n");
    const std::string saved = directory.File("saved.toml");
    const std::string fromFile =
        "mirl-sim: " + file +
        ":3:6: Sw's text '250' is not read at start, so w would stay 200: set w = 250 in [start] "
        "too, or change Sw at tick 1 with a [[change]]\n";
    // A text from the command line has no place in a file, so this message has none, and its
    // advice does not mention the file's tables.
    const std::string fromOption =
        "mirl-sim: Sw's text '250' is not read at start, so w would stay 200: set w to 250 at the "
        "start too, or change Sw at tick 1\n";
    // Sweeping is a separate command, and must refuse the same texts with the same words.
    const std::vector<std::string> sweep{
        "sweep", "--vary", "SgainVm=1:2:1", "--measure", "final:w", "--ticks", "3"};
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string err; ///< empty: the command runs
    } cases[] = {
        {"the file", {"--scenario", file, "--ticks", "3"}, fromFile},
        {"the file saved", {"--scenario", file, "--save-scenario", saved}, fromFile},
        {"the file swept", Joined(sweep, {"--scenario", file}), fromFile},
        {"the option", {"--control", "Sw=250", "--ticks", "3"}, fromOption},
        {"the option swept", Joined(sweep, {"--control", "Sw=250"}), fromOption},
        {"the file with its start", {"--scenario", file, "--set", "w=250", "--ticks", "3"}, ""},
        {"the file swept with its start", Joined(sweep, {"--scenario", file, "--set", "w=250"}),
         ""},
        {"the option with its start",
         {"--control", "Sw=250", "--set", "w=250", "--ticks", "3"},
         ""},
        {"the file's text put back",
         {"--scenario", file, "--control", "Sw=200", "--ticks", "3"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = Sim(c.arguments);
        if (c.err.empty()) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.out, "");
            // The whole of standard error is compared, not a fragment, so a hint to --help or a
            // second report would fail.
            EXPECT_EQ(result.err, c.err);
        }
    }
    // None of the commands, refused or run, may leave a file behind; saved.toml in particular must
    // not appear.
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"wage.toml"});
    // What the start agrees with runs at that wage from the first tick.
    const std::string rows =
        SimOutput({"--scenario", file, "--set", "w=250", "--ticks", "1", "--vars", "w"});
    EXPECT_EQ(rows, "tick,days,w\n1,0.001,250\n");
}

TEST(MirlSimScenarioTest, KeysNestedTooDeepAreRefusedByEveryCommandThatReadsAFile) {
    // The key has 50,000 parts of one letter joined by dots, far more than the 64 allowed.
    std::string deepKey = "a";
    for (int part = 1; part < 50'000; ++part)
        deepKey += ".a";
    TemporaryDirectory directory;
    const std::string key = directory.File("key.toml");
    WriteFile(key, deepKey + " = 1\n");
    const std::string header = directory.File("header.toml");
    WriteFile(header, "[" + deepKey + "]\n");
    const struct {
        std::string file;
        // The place is that of the first part too many. In "a.a.a" part n starts at column 2n - 1,
        // so part 65 is at 129; in the header the opening bracket moves it to 130.
        std::string place;
    } files[] = {{key, "1:129"}, {header, "1:130"}};
    for (const auto& f : files) {
        for (const auto& command :
             {std::vector<std::string>{"--scenario", f.file},
              std::vector<std::string>{"--scenario", f.file, "--save-scenario",
                                       directory.File("saved.toml")},
              std::vector<std::string>{"sweep", "--scenario", f.file, "--vary", "SgainVm=1:2:1",
                                       "--measure", "final:Vm"}}) {
            SCOPED_TRACE(command.front() + " " + f.file);
            const ProcessResult result = Sim(command);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err,
                      "mirl-sim: " + f.file + ":" + f.place + ": keys nested deeper than 64\n");
        }
    }
    // The command with --save-scenario was refused as well, so only the two inputs are there.
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"header.toml", "key.toml"}));
}

TEST(MirlSimScenarioTest, NoScenarioIsSavedWithMoreChangesThanAScenarioHolds) {
    std::string text;
    // The loop variable only counts: the blocks are identical and share tick 1, which is allowed.
    // The file therefore holds exactly the most changes permitted and is valid by itself; the one
    // --change below makes it 100001, so the limit must be checked again after merging.
    for (std::size_t tick = 1; tick <= kMostChanges; ++tick)
        text += "[[change]]\ntick = 1\ncontrol = \"Sw\"\ntext = \"1\"\n";
    TemporaryDirectory directory;
    const std::string full = directory.File("full.toml");
    WriteFile(full, text);
    const std::string saved = directory.File("saved.toml");
    const ProcessResult result =
        Sim({"--scenario", full, "--change", "1:Sw=2", "--save-scenario", saved});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "mirl-sim: 100001 changes, more than a scenario holds (at most 100000): "
                          "nothing written to '" +
                              saved + "'\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"full.toml"});
}

TEST(MirlSimScenarioTest, EveryTextAcceptedReadsBackAsSaved) {
    // Each character takes two bytes, 4000 in all, so this text is accepted only if the limit of
    // 2000 counts characters and not bytes.
    std::string twoThousandAccents;
    for (int i = 0; i < 2000; ++i)
        twoThousandAccents += "\xC3\xA9";
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"2000 digits, the most SrefRk holds", std::string(2000, '7'), true},
        {"2000 two-byte characters", twoThousandAccents, true},
        {"1999 digits and two stray bytes", std::string(1999, '7') + "\x80\x80", false},
        {"a stray byte alone", "\x80", false},
        {"a character cut short", "12\xE2\x82", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"a surrogate", "\xED\xB0\x80", false},
        {"beyond U+10FFFF", "\xF5\x80\x80\x80", false},
        {"controls, quotes and backslashes", "\x1b[2J\t\"'\\\x7f\r\nx", true},
        {"a C1 control, U+FFFD and a four-byte character", "\xC2\x9B\xEF\xBF\xBD\xF0\x9F\x99\x82",
         true},
        {"nothing", "", true},
    };
    TemporaryDirectory directory;
    const std::string saved = directory.File("saved.toml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A text can enter a saved file as a control's start text or as the text of a change, and
        // both ways must keep it unaltered. The "?" stands for a text missing from the file; no
        // case uses it, so the empty text passes only if it was really saved as an empty text.
        const struct {
            std::vector<std::string> arguments;
            std::function<std::string(const Scenario&)> textOf;
        } paths[] = {
            {{"--control", "SrefRk=" + c.text},
             [](const Scenario& s) { return s.controls[Index(ControlId::SrefRk)].value_or("?"); }},
            {{"--ticks", "3", "--change", "2:SrefRk=" + c.text},
             [](const Scenario& s) { return s.changes.empty() ? "?" : s.changes[0].text; }},
        };
        for (const auto& path : paths) {
            const ProcessResult result = Sim(Joined(path.arguments, {"--save-scenario", saved}));
            if (!c.accepted) {
                // The fragment stops after the dashes so that it fits both --control and --change.
                ExpectCleanFailure(result, "text for SrefRk is not valid UTF-8 in --");
                EXPECT_EQ(Lines(result.err).size(), 1U);
                EXPECT_TRUE(directory.Entries().empty());
                continue;
            }
            ASSERT_EQ(result.exitCode, 0) << result.err;
            Result<Scenario> read = ReadScenarioFile(saved);
            ASSERT_TRUE((read).ok()) << read.error().Text();
            EXPECT_EQ(path.textOf(read.value()), c.text);
            // Needed for the refused cases, which expect the directory to be empty: a file left
            // from an accepted text would make them fail.
            std::filesystem::remove(saved);
        }
    }
}

struct Saving {
    std::string name;
    std::string file; ///< empty: no --scenario
    std::vector<std::string> options;
    // Whether the saved file must still carry the [end] of the recording.
    bool keepsEnd;
};

TEST(MirlSimScenarioTest, ASavedScenarioRunsAsWhatItWasSavedFrom) {
    TemporaryDirectory directory;
    const std::string recording = directory.File("class.toml");
    Record(ClassSession(), recording);
    const std::string recorded = ReadFile(recording);
    const std::string setup =
        "title = \"Setup\"\ndescription = \"Two lines\\nof text\"\n"
        "[controls]\nSrefVm = \"700\"\nSUk = \"9\"\n[start]\nRw = 900\n"
        "[[change]]\ntick = 40\ncontrol = \"SrefVm\"\ntext = \"800\"\n"
        "[run]\nticks = 120\nevery = 30\nvars = [\"refVm\", \"Uk\", \"Rw\", \"Vm\"]\n";
    // An [end] stays true only while the run still reaches it. Options that change what is
    // printed, --every and --vars, keep it; a control changed or another number of ticks gives a
    // different run, so the saved file must leave it out.
    const Saving cases[] = {
        {"a file with every option",
         setup,
         {"--control", "SUk=4", "--set", "Vm=250", "--change", "40:SrefVm=900", "--every", "20"},
         false},
        {"the example, shortened",
         ReadFile(MIRL_EXAMPLES_DIR "/wage-shock.toml"),
         {"--ticks", "6000", "--vars", "Rw"},
         false},
        {"options alone",
         "",
         {"--control", "SgainVm=5", "--change", "3:SUw=40", "--ticks", "9"},
         false},
        {"a recording as it is", recorded, {}, true},
        {"a recording printing more often", recorded, {"--every", "500", "--vars", "Vm"}, true},
        {"a recording with a control changed", recorded, {"--control", "SUw=31"}, false},
        {"a recording run longer", recorded, {"--ticks", "3500"}, false},
    };
    const std::string path = directory.File("scenario.toml");
    const std::string saved = directory.File("saved.toml");
    for (const Saving& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty for the case of options alone, so both the saving and the comparison run go
        // without --scenario.
        std::vector<std::string> source;
        if (!c.file.empty()) {
            WriteFile(path, c.file);
            source = {"--scenario", path};
        }
        const ProcessResult save =
            Sim(Joined(Joined(source, c.options), {"--save-scenario", saved}));
        ASSERT_EQ(save.exitCode, 0) << save.err;
        EXPECT_EQ(save.out, "");
        EXPECT_EQ(save.err, "");
        // The saved file is run with no options at all, so whatever the options added must now be
        // in the file itself, including what to print and how often.
        EXPECT_EQ(SimOutput({"--scenario", saved}), SimOutput(Joined(source, c.options)));
        const Scenario written = ReadScenario(saved);
        EXPECT_EQ(written.end.has_value(), c.keepsEnd);
        if (c.keepsEnd) {
            // Having an [end] is not enough: the replay of the saved file must still arrive at it.
            EXPECT_EQ(Sim({"--scenario", saved, "--check-end"}).exitCode, 0);
        }
        // The title and the description do not show in the CSV, so the comparison above would miss
        // their loss.
        if (!c.file.empty()) {
            const Scenario given = ReadScenario(path);
            EXPECT_EQ(written.title, given.title);
            EXPECT_EQ(written.description, given.description);
        }
    }
}

TEST(MirlSimScenarioTest, SavingReplacesTheFileItReadOrFailsCleanly) {
    TemporaryDirectory directory;
    const std::string path = directory.File("scenario.toml");
    WriteFile(path,
              "[controls]\nSrefVm = \"700\"\n[run]\nticks = 40\nvars = [\"refVm\", \"Uk\"]\n");
    // Taken before the save, because afterwards the file this output came from has been replaced.
    const std::string before = SimOutput({"--scenario", path, "--control", "SUk=4"});
    // Reading and saving under one name is allowed, which means the scenario must be read
    // completely before its file is replaced. The --output case below shows that a CSV may not
    // take the scenario's place.
    ASSERT_EQ(Sim({"--scenario", path, "--control", "SUk=4", "--save-scenario", path}).exitCode, 0);
    EXPECT_EQ(SimOutput({"--scenario", path}), before);
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"scenario.toml"});

    // This is the replaced file, with SUk already at "4" in it; the failures below must leave it
    // as it is.
    const std::string kept = ReadFile(path);
    const struct {
        std::vector<std::string> arguments;
        std::string fragment;
    } cases[] = {
        {{"--save-scenario", directory.File("missing/saved.toml")},
         "cannot write '" + directory.File("missing/saved.toml") + "': No such file or directory"},
        {{"--save-scenario", directory.File("saved.toml"), "--output", directory.File("a.csv")},
         "--save-scenario runs nothing, so --output has nothing to do"},
        {{"--save-scenario", directory.File("saved.toml"), "--check-end"},
         "--save-scenario runs nothing, so --check-end has nothing to do"},
        {{"--output", path}, "--output and --scenario name the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        ExpectCleanFailure(Sim(Joined({"--scenario", path}, c.arguments)), c.fragment);
        EXPECT_EQ(ReadFile(path), kept);
        // The entries are checked as well as the contents, so a partly written or temporary file
        // left by a failed save would be found.
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"scenario.toml"});
    }
}

// The window was closed before its first tick, with a change typed in: the run has no tick, so
// the CSV is its header alone, and the end is the start state with that change.
TEST(MirlSimScenarioTest, ARecordingEndedBeforeItsFirstTick) {
    TemporaryDirectory directory;
    const std::string recording = directory.File("empty.toml");
    Session session;
    session.opening.controls[Index(ControlId::SgainVm)] = "12";
    // The session's ticks stay 0, so tick 1 is already the one after the last: Record's loop runs
    // once, applies this change and never calls Tick.
    session.changes = {{1, ControlId::SrefVm, "900"}};
    Record(session, recording);
    ASSERT_EQ(ReadScenario(recording).end->ticks, 0);

    EXPECT_EQ(SimOutput({"--scenario", recording, "--vars", "Vm,refVm"}), "tick,days,Vm,refVm\n");
    const ProcessResult check = Sim({"--scenario", recording, "--check-end"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out,
              "mirl-sim: all 55 variables identical to the recorded end after 0 ticks\n");

    const std::string saved = directory.File("saved.toml");
    // The length of 0 ticks is carried by the [end] alone, so the saved file must keep that table
    // to remain the same run.
    ASSERT_EQ(Sim({"--scenario", recording, "--save-scenario", saved}).exitCode, 0);
    EXPECT_EQ(Sim({"--scenario", saved, "--check-end"}).exitCode, 0);
    // Setting Vm makes it a different run, which would lose the [end] and with it the length of 0,
    // so saving is refused instead of writing a file that would run longer.
    ExpectCleanFailure(Sim({"--scenario", recording, "--set", "Vm=1", "--save-scenario", saved}),
                       "--save-scenario: a run of 0 ticks keeps its length only with the [end]");
    // The recording itself may hold a change at tick 1, typed after its last tick, but an option
    // must name a tick that is run. With no ticks there is no range such as 1..50 to print, hence
    // the different wording.
    ExpectCleanFailure(Sim({"--scenario", recording, "--change", "1:SrefVm=5"}),
                       "tick 1 outside a run of 0 ticks in --change 1:SrefVm=5");
}

} // namespace
} // namespace mirl
