// mirl-sim compare's runner, in-process: every run's rows on the same steps, each exactly the row
// the plain runner prints for that run alone, a run column first; a summary line per pair on
// standard error (identical for a recording with itself, where they part otherwise); runs of
// different lengths compared over the shortest, with a note.
#include "mirl/cli/compare_runner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_table.hpp"
#include "mirl/cli/simulation_runner.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_run.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::ParseCsv;
using test::ReadFile;
using test::TemporaryDirectory;

MergedRun RunOf(std::int64_t ticks, std::vector<ScheduledChange> changes = {}) {
    MergedRun run;
    run.ticks = ticks;
    run.changes = std::move(changes);
    return run;
}

/// A recording of `run`: the scenario with the end it reached, written and read back as a file
/// would be.
MergedRun Recording(const MergedRun& run) {
    Scenario scenario;
    scenario.title = "Class session";
    scenario.changes = run.changes;
    ScenarioRun played(run);
    played.AdvanceTo(run.ticks);
    scenario.end = EndState::Of(played.market(), run.ticks);
    const Result<Scenario> read = ParseScenario(FormatScenario(scenario), "class.toml");
    EXPECT_TRUE(read.ok());
    return MergedRunOf(*read);
}

struct Compared {
    std::string csv;
    std::string err;
};

Compared Compare(CompareSettings settings) {
    TemporaryDirectory directory;
    settings.outputPath = directory.File("compare.csv");
    testing::internal::CaptureStderr();
    CompareRunner runner(std::move(settings));
    const int status = runner.Run();
    Compared result{ReadFile(directory.File("compare.csv")),
                    testing::internal::GetCapturedStderr()};
    EXPECT_EQ(status, 0);
    return result;
}

/// The plain runner's CSV of `run` alone, every `every` ticks.
std::string PlainCsv(MergedRun run, std::int64_t every, std::int64_t ticks) {
    TemporaryDirectory directory;
    RunSettings settings;
    run.every = every;
    run.ticks = ticks;
    settings.run = run;
    settings.outputPath = directory.File("plain.csv");
    SimulationRunner runner(settings);
    EXPECT_EQ(runner.Run(), 0);
    return ReadFile(settings.outputPath);
}

/// The rows of `csv` whose first field is `name`, without it, under the header without "run".
std::string RowsOf(const std::string& csv, const std::string& name) {
    std::string out;
    std::size_t start = 0;
    bool header = true;
    while (start < csv.size()) {
        const std::size_t end = csv.find('\n', start);
        const std::string line = csv.substr(start, end - start + 1);
        start = end + 1;
        if (header) {
            EXPECT_EQ(line.substr(0, 4), "run,");
            out += line.substr(4);
            header = false;
        } else if (line.compare(0, name.size() + 1, name + ",") == 0) {
            out += line.substr(name.size() + 1);
        }
    }
    return out;
}

TEST(CompareRunner, TableOfComparisons) {
    const MergedRun base = RunOf(3000);
    const MergedRun changed = RunOf(3000, {{1234, ControlId::Sw, "250"}});
    const MergedRun recorded = Recording(RunOf(2600, {{700, ControlId::SrefVm, "800"}}));
    const struct {
        const char* name;
        std::vector<MergedRun> runs;
        std::vector<std::string> names;
        std::int64_t every;
        std::int64_t steps;             ///< the steps compared
        std::vector<std::string> lines; ///< standard error's lines, each as it starts
    } cases[] = {
        {"identical files",
         {base, base},
         {"base.toml", "base.toml (2)"},
         500,
         3000,
         {"mirl-sim: 'base.toml' and 'base.toml (2)' are identical over 3000 steps"}},
        {"a recording with itself",
         {recorded, recorded},
         {"Class session", "Class session (2)"},
         100,
         2600,
         {"mirl-sim: 'Class session' and 'Class session (2)' are identical over 2600 steps"}},
        {"a change at one tick",
         {base, changed},
         {"before", "after"},
         1,
         3000,
         {"mirl-sim: 'before' and 'after' first differ after step 1234 (day 1.23"}},
        {"runs of different lengths",
         {changed, RunOf(2000)},
         {"long", "short"},
         700,
         2000,
         {"mirl-sim: note: the runs last 3000, 2000 ticks; they are compared over the shortest, "
          "2000",
          "mirl-sim: 'long' and 'short' first differ after step 1234 (day 1.23"}},
        {"three runs",
         {base, changed, base},
         {"a", "b", "c"},
         1000,
         3000,
         {"mirl-sim: 'a' and 'b' first differ after step 1234",
          "mirl-sim: 'a' and 'c' are identical",
          "mirl-sim: 'b' and 'c' first differ after step 1234"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareSettings settings;
        settings.runs = c.runs;
        settings.names = c.names;
        settings.every = c.every;
        const Compared result = Compare(settings);

        std::vector<std::string> lines;
        for (std::size_t start = 0; start < result.err.size();) {
            const std::size_t end = result.err.find('\n', start);
            lines.push_back(result.err.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_EQ(lines.size(), c.lines.size()) << result.err;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, std::string(c.lines[i]).size()), c.lines[i]);

        // Each run's rows are the plain runner's for that run alone, over the steps compared.
        for (std::size_t r = 0; r < c.runs.size(); ++r)
            EXPECT_EQ(RowsOf(result.csv, c.names[r]), PlainCsv(c.runs[r], c.every, c.steps)) << r;
        // In lockstep: each step's rows together, in the runs' order.
        const test::CsvTable table = ParseCsv(result.csv);
        ASSERT_EQ(table.rows.size() % c.runs.size(), 0u);
        for (std::size_t row = 0; row < table.rows.size(); ++row) {
            EXPECT_EQ(table.rows[row][0], c.names[row % c.runs.size()]);
            EXPECT_EQ(table.rows[row][1], table.rows[row - row % c.runs.size()][1]);
        }
    }
}

// The first differing step is the first row, printed every step, where the runs' numbers differ.
TEST(CompareRunner, TheFirstDifferingRowIsTheStepReported) {
    CompareSettings settings;
    settings.runs = {RunOf(400), RunOf(400, {{257, ControlId::SGainVk, "7"}})};
    settings.names = {"a", "b"};
    settings.every = 1;
    const test::CsvTable table = ParseCsv(Compare(settings).csv);
    std::string firstDifferent;
    for (std::size_t row = 0; row + 1 < table.rows.size(); row += 2) {
        const std::vector<std::string> a(table.rows[row].begin() + 1, table.rows[row].end());
        const std::vector<std::string> b(table.rows[row + 1].begin() + 1,
                                         table.rows[row + 1].end());
        if (a != b) {
            firstDifferent = a[0];
            break;
        }
    }
    EXPECT_EQ(firstDifferent, "257");
}

// A name the CSV would split is quoted in the run column.
TEST(CompareRunner, NamesAreCsvFields) {
    CompareSettings settings;
    settings.runs = {RunOf(10), RunOf(10)};
    settings.names = {"Wage, shock", "say \"no\""};
    settings.columns = {*FindVariable("Vm")};
    const std::string csv = Compare(settings).csv;
    EXPECT_NE(csv.find("\n\"Wage, shock\",10,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n\"say \"\"no\"\"\",10,"), std::string::npos) << csv;
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "run,tick,days,Vm");
}

} // namespace
} // namespace mirl
