#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "csv_table.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl_sim_process.hpp"
#include "process_runner.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::CsvTable;
using test::ExpectCleanFailure;
using test::ParseCsv;
using test::ProcessResult;
using test::ReadFile;
using test::ReadNumber;
using test::Sim;
using test::TemporaryDirectory;
using test::WriteFile;
using Arguments = std::vector<std::string>;

Arguments Joined(Arguments first, const Arguments& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

/// Runs `mirl-sim sweep` expecting success, and returns its standard output.
std::string Sweep(const Arguments& arguments) {
    const ProcessResult result = Sim(Joined({"sweep"}, arguments));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

/// Runs the plain mirl-sim expecting success, and returns its CSV.
CsvTable Plain(const Arguments& arguments) {
    const ProcessResult result = Sim(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return ParseCsv(result.out);
}

/// One sweep whose every row is checked against plain runs with the same setup.
struct ExactCase {
    const char* name;
    Arguments base;   ///< options of both the sweep and the plain runs
    Arguments varied; ///< the sweep's --vary options
    std::string variable;
    std::string windowDays; ///< empty: the default window
    std::int64_t ticks;
};

/// The options of a plain run that sets what a sweep's row varied: --control for a control,
/// --set for a variable.
Arguments SettingsOf(const CsvTable& sweep, std::size_t row, std::size_t parameters) {
    Arguments settings;
    for (std::size_t p = 0; p < parameters; ++p) {
        const std::string& name = sweep.header[p];
        settings.push_back(FindControl(name) ? "--control" : "--set");
        settings.push_back(name + "=" + sweep.rows[row][p]);
    }
    return settings;
}

// Every row is what the plain runner gives for the same setup: the final value as the plain run
// prints it, the window's measures and the settling day worked out from its rows after every
// tick.
TEST(MirlSimSweepTest, EveryRowIsWhatThePlainRunnerGives) {
    TemporaryDirectory directory;
    const std::string scenario = directory.File("base.toml");
    WriteFile(scenario, "[controls]\nSUk = \"60\"\nSgainVm = \"20\"\n[start]\nRw = 900\n"
                        "[[change]]\ntick = 1500\ncontrol = \"SrefVm\"\ntext = \"650\"\n");
    const std::vector<ExactCase> cases{
        {"a control's range", {"--ticks", "4000"}, {"--vary", "SgainVm=10:30:10"}, "Vm", "", 4000},
        {"a variable's list, with changes and a window in days",
         {"--ticks", "3000", "--change", "2000:SrefVm=600", "--set", "Rw=900"},
         {"--vary", "P=18,20.5", "--vary", "SrefRw=500,1500"},
         "P",
         "0.5",
         3000},
        {"a scenario file, its control varied, longer ticks",
         {"--scenario", scenario, "--ticks", "2500"},
         {"--vary", "SUk=40,80", "--vary", "dt=0.001,0.004"},
         "Rk",
         "1.5",
         2500},
    };
    const Arguments measures{"--measure", "final:VAR,mean:VAR,min:VAR,max:VAR,amplitude:VAR,"
                                          "settle:VAR"};
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string measureList = measures[1];
        for (std::size_t at; (at = measureList.find("VAR")) != std::string::npos;) {
            measureList.replace(at, 3, c.variable);
        }
        Arguments sweepArguments = Joined(c.base, c.varied);
        sweepArguments.insert(sweepArguments.end(), {"--measure", measureList});
        if (!c.windowDays.empty())
            sweepArguments.insert(sweepArguments.end(), {"--window", c.windowDays});
        const CsvTable sweep = ParseCsv(Sweep(sweepArguments));
        const std::size_t parameters = c.varied.size() / 2;
        ASSERT_EQ(sweep.header.size(), parameters + 6);
        ASSERT_FALSE(sweep.rows.empty());

        for (std::size_t row = 0; row < sweep.rows.size(); ++row) {
            SCOPED_TRACE(row);
            const Arguments settings = SettingsOf(sweep, row, parameters);
            const CsvTable last = Plain(Joined(Joined(c.base, settings), {"--vars", c.variable}));
            ASSERT_EQ(last.rows.size(), 1U);
            EXPECT_EQ(sweep.rows[row][parameters], last.rows[0].back()) << "final";

            const CsvTable every = Plain(
                Joined(Joined(c.base, settings), {"--vars", c.variable + ",dt", "--every", "1"}));
            ASSERT_EQ(every.rows.size(), static_cast<std::size_t>(c.ticks));
            const std::size_t n = every.rows.size();
            std::vector<double> values;
            for (std::size_t i = 0; i < n; ++i)
                values.push_back(every.Number(i, c.variable));
            const double dt = every.Number(0, "dt");
            const auto window = static_cast<std::size_t>(
                c.windowDays.empty() ? (c.ticks + 9) / 10
                                     : std::llround(ReadNumber(c.windowDays) / dt));
            double sum = 0;
            double least = values[n - window];
            double greatest = least;
            for (std::size_t i = n - window; i < n; ++i) {
                sum += values[i];
                least = std::min(least, values[i]);
                greatest = std::max(greatest, values[i]);
            }
            const double final = values.back();
            std::size_t first = n;
            while (first > 0 && std::fabs(values[first - 1] - final) <= 0.01 * std::fabs(final))
                --first;
            const std::string& settleText = sweep.rows[row][parameters + 5];

            EXPECT_EQ(ReadNumber(sweep.rows[row][parameters + 1]),
                      sum / static_cast<double>(window));
            EXPECT_EQ(ReadNumber(sweep.rows[row][parameters + 2]), least);
            EXPECT_EQ(ReadNumber(sweep.rows[row][parameters + 3]), greatest);
            EXPECT_EQ(ReadNumber(sweep.rows[row][parameters + 4]), greatest - least);
            if (first <= n - window) {
                EXPECT_EQ(settleText, every.rows[first][1])
                    << "settle: the days of tick " << first + 1;
            } else {
                EXPECT_EQ(settleText, "") << "settle: never";
            }
        }
    }
}

// The rows come in the order of the combinations, the first --vary slowest, whatever the number
// of threads: the output is the same, byte for byte.
TEST(MirlSimSweepTest, TheOutputDoesNotDependOnTheNumberOfJobs) {
    const Arguments sweep{"--vary",        "SgainVm=1:6:1", "--vary",
                          "SUk=10,100,30", "--measure",     "final:Vm,settle:Vm,amplitude:P",
                          "--ticks",       "6000"};
    const std::string one = Sweep(Joined(sweep, {"--jobs", "1"}));
    const CsvTable table = ParseCsv(one);
    ASSERT_EQ(table.rows.size(), 18U);
    EXPECT_EQ(table.header,
              (std::vector<std::string>{"SgainVm", "SUk", "final:Vm", "settle:Vm", "amplitude:P"}));
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        EXPECT_EQ(table.rows[row][0], std::to_string(row / 3 + 1));
        EXPECT_EQ(table.rows[row][1], (std::vector<std::string>{"10", "100", "30"})[row % 3]);
    }
    for (const char* jobs : {"2", "4", "7"}) {
        EXPECT_EQ(Sweep(Joined(sweep, {"--jobs", jobs})), one) << jobs << " jobs";
    }
}

// Shard 1 writes the header and its runs, the others only their runs; put together in order they
// are the whole sweep's output, byte for byte, more shards than runs too.
TEST(MirlSimSweepTest, ShardsPutTogetherAreTheWholeSweep) {
    const Arguments sweep{"--vary",    "SgainVm=1:4:1",    "--vary",  "Rw=900,1100",
                          "--measure", "mean:Vm,settle:P", "--ticks", "2000"};
    const std::string whole = Sweep(sweep);
    ASSERT_EQ(test::Lines(whole).size(), 9U);
    for (const int shards : {1, 3, 8, 11}) {
        std::string together;
        for (int shard = 1; shard <= shards; ++shard) {
            const std::string part = Sweep(
                Joined(sweep, {"--shard", std::to_string(shard) + "/" + std::to_string(shards),
                               "--jobs", "2"}));
            if (shard > 1) {
                EXPECT_EQ(part.find("SgainVm"), std::string::npos) << shard;
            }
            together += part;
        }
        EXPECT_EQ(together, whole) << shards << " shards";
    }
}

TEST(MirlSimSweepTest, TheOutputFileIsWrittenWholeOrNotAtAll) {
    TemporaryDirectory directory;
    const std::string csv = directory.File("sweep.csv");
    WriteFile(csv, "old\n");
    const Arguments sweep{"--vary", "SrefVm=400:600:100", "--measure", "final:Vm", "--ticks",
                          "500"};
    const ProcessResult done = Sim(Joined({"sweep", "--output", csv}, sweep));
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(ReadFile(csv), Sweep(sweep));

    // A bad range is refused before anything runs; the file keeps what it had.
    WriteFile(csv, "old\n");
    ExpectCleanFailure(
        Sim({"sweep", "--output", csv, "--measure", "final:Vm", "--vary", "SrefVm=400:600:-100"}),
        "step '-100' leads away from the end '600' in --vary SrefVm=400:600:-100",
        "mirl-sim sweep");
    EXPECT_EQ(ReadFile(csv), "old\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"sweep.csv"});
}

// Ctrl+C (or a termination) stops every thread at once, and the program ends by the signal,
// leaving the old file as it was and nothing beside it.
TEST(MirlSimSweepTest, ASignalStopsTheSweepPromptlyAndLeavesNoFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TemporaryDirectory directory;
        const std::string csv = directory.File("sweep.csv");
        const std::string kept = directory.File("kept.csv");
        WriteFile(kept, "old\n");
        for (const std::string& output : {csv, kept}) {
            // Each run would take a minute or more.
            const auto run = test::StartProcess(
                MIRL_SIM_PATH, {"sweep", "--vary", "SgainVm=1:8:1", "--measure", "mean:Vm",
                                "--ticks", "1000000000", "--jobs", "2", "--output", output});
            // The output is open and both threads run: the sweep is under way.
            ASSERT_TRUE(test::WaitFor([&] {
                return test::OpenFilesIn(run->pid(), directory.path()) == 1 &&
                       test::ThreadCount(run->pid()) >= 3;
            }));
            const auto sent = std::chrono::steady_clock::now();
            kill(run->pid(), signal);
            int endedBy = 0;
            const ProcessResult result = run->Wait(&endedBy);
            EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5));
            EXPECT_EQ(endedBy, signal) << "the sweep was not ended by the signal: " << result.err;
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(ReadFile(kept), "old\n");
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"kept.csv"});

        // Each run's own CSV, being written: its hidden folder goes with the files in it.
        const auto run = test::StartProcess(
            MIRL_SIM_PATH,
            {"sweep", "--vary", "SgainVm=1:8:1", "--measure", "mean:Vm", "--ticks", "1000000000",
             "--jobs", "2", "--every", "1000", "--series", directory.File("series")});
        ASSERT_TRUE(test::WaitFor([&] {
            return test::OpenFilesIn(run->pid(), directory.path()) >= 2 &&
                   test::ThreadCount(run->pid()) >= 3;
        }));
        kill(run->pid(), signal);
        int endedBy = 0;
        run->Wait(&endedBy);
        EXPECT_EQ(endedBy, signal);
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"kept.csv"});
    }
}

TEST(MirlSimSweepTest, PlotsAsSvgOrPng) {
    TemporaryDirectory directory;
    const Arguments sweep{"--vary",    "SgainVm=10:30:10",  "--vary",  "SUk=40,60",
                          "--measure", "settle:Vm,final:P", "--ticks", "3000"};
    const std::string csv = Sweep(sweep);
    for (const std::string name : {"lines.svg", "lines.png", "map.svg", "map.png"}) {
        SCOPED_TRACE(name);
        const std::string path = directory.File(name);
        Arguments arguments = Joined(sweep, {"--plot", path});
        if (name.starts_with("map")) arguments.push_back("--plot-heatmap");
        EXPECT_EQ(Sweep(arguments), csv);
        const std::string picture = ReadFile(path);
        if (name.ends_with(".svg")) {
            EXPECT_NE(picture.find("<svg"), std::string::npos);
            EXPECT_NE(picture.find("settle:Vm"), std::string::npos);
        } else {
            const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(picture.data()),
                                                  static_cast<int>(picture.size()), "PNG");
            EXPECT_EQ(image.width(), 800);
            EXPECT_EQ(image.height(), 600);
        }
    }
}

// --plot-measure draws the measure chosen, named with its unit on the heat map's colour scale.
TEST(MirlSimSweepTest, PlotsTheMeasureChosen) {
    TemporaryDirectory directory;
    const Arguments sweep{"--vary",    "SgainVm=10:30:10",  "--vary",  "SUk=40,60",
                          "--measure", "settle:Vm,final:P", "--ticks", "3000"};
    const std::string map = directory.File("map.svg");
    Sweep(Joined(sweep, {"--plot", map, "--plot-heatmap", "--plot-measure", "final:P"}));
    const std::string picture = ReadFile(map);
    EXPECT_NE(picture.find(">final:P over SgainVm and SUk<"), std::string::npos);
    EXPECT_NE(picture.find(">final:P, $/Goods<"), std::string::npos);
    EXPECT_EQ(picture.find("settle:Vm"), std::string::npos);
    Sweep(Joined(sweep, {"--plot", map, "--plot-heatmap"}));
    EXPECT_NE(ReadFile(map).find(">settle:Vm, days<"), std::string::npos);
}

// --series writes each run's own CSV, the rows the plain runner prints for that run, named by its
// number and values; the folder appears whole once the sweep is done, and only where nothing of
// the user's is in the way.
TEST(MirlSimSweepTest, SeriesHoldEachRunsOwnRows) {
    TemporaryDirectory directory;
    const std::string folder = directory.File("series");
    const Arguments sweep{"--vary",    "SgainVm=10,40", "--vary",  "Rw=500,700,900",
                          "--measure", "final:Vm",      "--ticks", "1200"};
    const std::string csv =
        Sweep(Joined(sweep, {"--series", folder, "--every", "500", "--vars", "Vm,Rw"}));
    EXPECT_EQ(csv, Sweep(sweep));
    const std::vector<std::string> names = test::EntriesOf(folder);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "run-1_SgainVm=10_Rw=500.csv", "run-2_SgainVm=10_Rw=700.csv",
                         "run-3_SgainVm=10_Rw=900.csv", "run-4_SgainVm=40_Rw=500.csv",
                         "run-5_SgainVm=40_Rw=700.csv", "run-6_SgainVm=40_Rw=900.csv"}));
    const ProcessResult plain = Sim({"--control", "SgainVm=40", "--set", "Rw=700", "--ticks",
                                     "1200", "--every", "500", "--vars", "Vm,Rw"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(ReadFile(folder + "/run-5_SgainVm=40_Rw=700.csv"), plain.out);
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"series"}) << "nothing beside it";

    // A folder with something in it is refused before anything runs, and kept as it was.
    const ProcessResult refused = Sim(Joined({"sweep", "--series", folder}, sweep));
    ExpectCleanFailure(refused, "cannot write '" + folder + "': the folder is not empty",
                       "mirl-sim sweep");
    EXPECT_EQ(test::EntriesOf(folder).size(), 6u);

    // Another output that cannot be written takes the folder back with it.
    const std::string other = directory.File("other");
    ExpectCleanFailure(
        Sim(Joined({"sweep", "--series", other, "--output", directory.File("no/such/folder.csv")},
                   sweep)),
        "folder.csv", "mirl-sim sweep");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"series"});

    // A shard writes the files of its own runs, numbered among all of them.
    const std::string shard = directory.File("shard");
    Sweep(Joined(sweep, {"--series", shard, "--shard", "2/2"}));
    EXPECT_EQ(test::EntriesOf(shard), (std::vector<std::string>{"run-4_SgainVm=40_Rw=500.csv",
                                                                "run-5_SgainVm=40_Rw=700.csv",
                                                                "run-6_SgainVm=40_Rw=900.csv"}));
}

TEST(MirlSimSweepTest, HelpAndErrors) {
    const ProcessResult help = Sim({"sweep", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: mirl-sim sweep ", 0), 0U) << help.out;
    const ProcessResult plainHelp = Sim({"--help"});
    EXPECT_NE(plainHelp.out.find("mirl-sim sweep"), std::string::npos);
    ExpectCleanFailure(Sim({"sweep", "--vary", "SgainVm=1:3:1"}),
                       "nothing to measure: name at least one KIND:VAR with --measure",
                       "mirl-sim sweep");
    ExpectCleanFailure(
        Sim({"sweep", "--measure", "final:Vm", "--vary", "Rm=0:9999:1", "--vary", "Rw=0:9999:1"}),
        "--vary gives 10000 x 10000 runs, more than the 10000000 a sweep may have",
        "mirl-sim sweep");
    for (const auto& [arguments, fragment] :
         {std::pair{Arguments{"--plot-measure", "final:Vm"},
                    "--plot-measure chooses what --plot draws: name its file"},
          std::pair{Arguments{"--plot", "x.svg", "--plot-measure", "mean:Vm"},
                    "--plot-measure mean:Vm is not among the measures of --measure"},
          std::pair{Arguments{"--plot", "x.svg", "--plot-measure", "mean:Vx"},
                    "unknown variable 'Vx' in --plot-measure mean:Vx"},
          std::pair{Arguments{"--every", "10"},
                    "--every chooses what --series writes: name its folder with --series"},
          std::pair{Arguments{"--vars", "Vm"},
                    "--vars chooses what --series writes: name its folder with --series"},
          std::pair{Arguments{"--series", "s", "--vary", "Rm=1:200000:1"},
                    "--series writes a file for each run, but the sweep has 600000 runs; at "
                    "most 100000"}}) {
        ExpectCleanFailure(
            Sim(Joined({"sweep", "--vary", "SgainVm=1:3:1", "--measure", "final:Vm"}, arguments)),
            fragment, "mirl-sim sweep");
    }
    // "sweep" only as the first argument names the command.
    ExpectCleanFailure(Sim({"--ticks", "5", "sweep"}), "unexpected argument 'sweep'");
}

} // namespace
} // namespace mirl
