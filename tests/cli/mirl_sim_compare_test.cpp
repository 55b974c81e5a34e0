// mirl-sim compare, run as a process: where runs part, checked against two plain runs of the
// same files; a recording with itself; the same session without one of its changes, saved with
// --save-scenario --drop-change or named RUN/ on the command line; runs of different lengths; its
// chart naming each run; its errors, one line each before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirl/scenario/scenario_run.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "mirl_sim_process.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::ExpectCleanFailure;
using test::Lines;
using test::ProcessResult;
using test::ReadFile;
using test::Sim;
using test::TemporaryDirectory;
using test::WriteFile;

class CompareTest : public ::testing::Test {
protected:
    TemporaryDirectory directory;

    std::string File(const std::string& name, const std::string& text) {
        const std::string path = directory.File(name);
        WriteFile(path, text);
        return path;
    }

    /// A recording of a session of 30,000 ticks with a wage rise typed at day 20 (three
    /// changes, digit by digit) and a gain changed at day 25, as the window writes one.
    std::string Recording() {
        MergedRun run;
        run.ticks = 30'000;
        run.changes = {{20'001, ControlId::Sw, "2"},
                       {20'003, ControlId::Sw, "25"},
                       {20'005, ControlId::Sw, "250"},
                       {25'001, ControlId::SgainRw, "40"}};
        ScenarioRun played(run);
        played.AdvanceTo(run.ticks);
        Scenario scenario;
        scenario.title = "Class session";
        scenario.changes = run.changes;
        scenario.end = EndState::Of(played.market(), run.ticks);
        return File("class.toml", FormatScenario(scenario));
    }
};

/// The tick of the first row where two plain runs' CSVs, printed every tick, differ.
std::string FirstDifferingTick(const std::string& a, const std::string& b) {
    const std::vector<std::string> first = Lines(a);
    const std::vector<std::string> second = Lines(b);
    for (std::size_t i = 1; i < first.size() && i < second.size(); ++i) {
        if (first[i] != second[i]) return first[i].substr(0, first[i].find(','));
    }
    return "";
}

TEST_F(CompareTest, FindsTheFirstDifferingStepOfTwoPlainRuns) {
    const std::string base = File("base.toml", "[run]\nticks = 3000\n");
    const std::string changed =
        File("changed.toml", "title = \"Raised\"\n[[change]]\ntick = 1777\ncontrol = \"SUw\"\n"
                             "text = \"31\"\n[run]\nticks = 3000\n");
    const ProcessResult compared = Sim({"compare", base, changed, "--every", "1"});
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    const ProcessResult first = Sim({"--scenario", base, "--every", "1"});
    const ProcessResult second = Sim({"--scenario", changed, "--every", "1"});
    const std::string tick = FirstDifferingTick(first.out, second.out);
    ASSERT_EQ(tick, "1777");
    const std::vector<std::string> err = Lines(compared.err);
    ASSERT_EQ(err.size(), 1u) << compared.err;
    EXPECT_EQ(err[0].rfind("mirl-sim: '" + base + "' and 'Raised' first differ after step " + tick +
                               " (day 1.77",
                           0),
              0u)
        << err[0];
    // Each run's rows are its plain run's, after the run column.
    const std::vector<std::string> rows = Lines(compared.out);
    ASSERT_EQ(rows.size(), 1 + 2 * 3000u);
    EXPECT_EQ(rows[0], "run," + Lines(first.out)[0]);
    EXPECT_EQ(rows[2 * 1776 + 1], base + "," + Lines(first.out)[1777]);
    EXPECT_EQ(rows[2 * 1776 + 2], "Raised," + Lines(second.out)[1777]);
}

TEST_F(CompareTest, ARecordingWithItselfIsIdentical) {
    const std::string recording = Recording();
    const ProcessResult result = Sim({"compare", recording, recording, "--vars", "Vm"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "mirl-sim: 'Class session' and 'Class session (2)' are identical over "
                          "30000 steps\n");
    const std::vector<std::string> rows = Lines(result.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(rows[1].find(',')), rows[2].substr(rows[2].find(',')));
}

// The session as it happened against the same session without its wage rise at day 20: the
// variant saved by --save-scenario --drop-change, or named on the command line, part at the
// rise's first change.
TEST_F(CompareTest, TheSessionAgainstItselfWithoutAChange) {
    const std::string recording = Recording();
    const std::string without = directory.File("without.toml");
    const ProcessResult saved = Sim(
        {"--scenario", recording, "--drop-change", "20001-20005:Sw", "--save-scenario", without});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string text = ReadFile(without);
    EXPECT_EQ(text.find("[end]"), std::string::npos) << "the end no longer holds";
    EXPECT_NE(text.find("ticks = 30000"), std::string::npos) << "the length stays";
    EXPECT_NE(text.find("SgainRw"), std::string::npos) << "the other change stays";

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"compare", recording, without},
          std::vector<std::string>{"compare", recording, recording, "--drop-change",
                                   "2/20001-20005:Sw"}}) {
        const ProcessResult result = Sim(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("first differ after step 20001 (day 20.00"), std::string::npos)
            << result.err;
    }
}

TEST_F(CompareTest, RunsOfDifferentLengthsAreComparedOverTheShortest) {
    const std::string longer = File("long.toml", "[run]\nticks = 2000\nevery = 500\n");
    const std::string shorter = File("short.toml", "[run]\nticks = 1200\n");
    const ProcessResult result = Sim({"compare", longer, shorter});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> err = Lines(result.err);
    ASSERT_EQ(err.size(), 2u) << result.err;
    EXPECT_EQ(err[0], "mirl-sim: note: the runs last 2000, 1200 ticks; they are compared over "
                      "the shortest, 1200");
    EXPECT_EQ(err[1],
              "mirl-sim: '" + longer + "' and '" + shorter + "' are identical over 1200 steps");
    // Rows every 500 ticks, the first file's [run], and after the last compared.
    std::vector<std::string> ticks;
    for (const std::string& row : Lines(result.out)) {
        const std::string rest = row.substr(row.find(',') + 1);
        ticks.push_back(rest.substr(0, rest.find(',')));
    }
    EXPECT_EQ(ticks,
              (std::vector<std::string>{"tick", "500", "500", "1000", "1000", "1200", "1200"}));
}

TEST_F(CompareTest, TheChartNamesEachRun) {
    const std::string base = File("base.toml", "title = \"Base\"\n[run]\nticks = 800\n");
    const std::string raised =
        File("raised.toml", "title = \"Raised wage\"\n[[change]]\ntick = 300\ncontrol = "
                            "\"Sw\"\ntext = \"260\"\n[run]\nticks = 800\n");
    const std::string chart = directory.File("compare.svg");
    const std::string csv = directory.File("compare.csv");
    const ProcessResult result = Sim({"compare", base, raised, "--plot", chart, "--plot-diff",
                                      "--output", csv, "--plot-days", "0.1:0.7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string svg = ReadFile(chart);
    for (const char* text : {">Base<", ">Raised wage<", ">Wage, $/day \xe2\x86\x92 260<"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    // A difference strip under each of the twelve variables, its legend led by a delta (which
    // the SVG writes as a text of its own, in the font that has it).
    std::size_t deltas = 0;
    for (std::size_t at = svg.find(">\xce\x94 <"); at != std::string::npos;
         at = svg.find(">\xce\x94 <", at + 1))
        ++deltas;
    EXPECT_EQ(deltas, 12u);
    EXPECT_EQ(Lines(ReadFile(csv)).size(), 3u);
}

TEST_F(CompareTest, HelpNamesTheCommand) {
    const ProcessResult help = Sim({"compare", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: mirl-sim compare FILE FILE... ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("RUN/VALUE"), std::string::npos);
    EXPECT_NE(Sim({"--help"}).out.find("mirl-sim compare"), std::string::npos);
    // "compare" only as the first argument names the command.
    ExpectCleanFailure(Sim({"--ticks", "5", "compare"}), "unexpected argument 'compare'");
}

TEST_F(CompareTest, BadCommandLinesFailBeforeAnythingIsWritten) {
    const std::string base = File("base.toml", "[run]\nticks = 100\n");
    const std::string broken = File("broken.toml", "[run]\nticks = \"many\"\n");
    const std::string output = directory.File("kept.csv");
    WriteFile(output, "kept");
    const struct {
        std::vector<std::string> arguments;
        std::string fragment;
    } cases[] = {
        {{"compare", base}, "compare needs a second scenario file"},
        {{"compare"}, "compare needs two scenario files or more"},
        {{"compare", base, base, "--change", "3/5:Sw=3"}, "there is no run 3 (2 files)"},
        {{"compare", base, base, "--change", "0/5:Sw=3"}, "invalid run '0'"},
        {{"compare", base, broken, "--output", output}, broken + ":2:"},
        {{"compare", base, base, "--plot-diff", "--output", output},
         "--plot-diff chooses what --plot shows"},
        {{"compare", base, base, "--output", base}, "--output names the scenario file"},
        {{"compare", base, base, "--drop-change", "2/7:Sw"}, "has no such change"},
        {{"compare", base, base, "--plot-time", "weeks"}, "expected days or log"},
        {{"compare", base, base, "--plot", output}, "expected a name ending in .svg or .png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        ExpectCleanFailure(Sim(c.arguments), c.fragment, "mirl-sim compare");
        EXPECT_EQ(ReadFile(output), "kept");
    }
    // A chart that cannot be made leaves the CSV's file as it was too.
    ExpectCleanFailure(Sim({"compare", base, base, "--output", output, "--plot",
                            directory.File("no/such/folder.svg")}),
                       "folder.svg");
    EXPECT_EQ(ReadFile(output), "kept");
}

} // namespace
} // namespace mirl
