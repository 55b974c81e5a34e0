/*
 * Runs the mirl-sim program as a separate process and checks its CSV rows, its picture, its
 * messages, its exit codes and the files it leaves behind. Tests of the numbers go through
 * SimTable, which yields parsed columns and rows, and compare them with fixed values or with a
 * Market stepped in this process. Tests of failures and files use Sim or StartProcess with a
 * TemporaryDirectory of their own, then look at the directory's entries and contents once the
 * process has ended. The recurring rule is that a failed or interrupted run leaves existing files
 * as they were and adds none.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <bit>
#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "csv_table.hpp"
#include "first_ticks.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl_sim_process.hpp"
#include "process_runner.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::CsvTable;
using test::ExpectCleanFailure;
using test::Lines;
using test::ParseCsv;
using test::ProcessResult;
using test::ReadFile;
using test::Sim;
using test::SimTable;
using test::TemporaryDirectory;
using test::WriteFile;

// The tolerance is relative for large values and absolute for small ones: for an expected 1300 it
// is 1.3e-7, while for an expected 0.05 or 0 it stays at 1e-10. A NaN on either side makes the
// comparison false, so it counts as not near.
bool Near(double actual, double expected) {
    return std::fabs(actual - expected) <= 1e-10 * std::max(1.0, std::fabs(expected));
}

TEST(MirlSimTest, FirstTwoTicksFromTheStartState) {
    // The interval of 1 is needed to see both ticks, since a run without --every prints the last
    // one only.
    const CsvTable table = SimTable({"--ticks", "2", "--every", "1"});
    // The row count has to stop the test when it is wrong, because the lines below index rows 0
    // and 1 directly.
    ASSERT_EQ(table.rows.size(), 2U);
    EXPECT_EQ(table.rows[0][0], "1");
    EXPECT_EQ(table.rows[1][0], "2");
    for (const test::TickValues& row : test::kFirstTwoTicks) {
        const std::string name(row.variable);
        EXPECT_PRED2(Near, table.Number(0, name), row.tick1) << name << " at tick 1";
        EXPECT_PRED2(Near, table.Number(1, name), row.tick2) << name << " at tick 2";
    }
    // No change handler ran: the reserve gain is its start value, not a hundredth of it.
    EXPECT_EQ(table.Number(0, "gainRm"), 50);
    EXPECT_EQ(table.Number(1, "gainRm"), 50);
}

TEST(MirlSimTest, HeaderIsTickDaysThenEveryVariableInItsOrder) {
    const CsvTable table = SimTable({"--ticks", "1"});
    // The two extra columns are tick and days, which come before the variables; that is also why
    // variable i is looked up at header index i + 2. A wrong size ends the test before the loop
    // could index past the header.
    ASSERT_EQ(table.header.size(), kMarketVariables.size() + 2);
    EXPECT_EQ(table.header[0], "tick");
    EXPECT_EQ(table.header[1], "days");
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        EXPECT_EQ(table.header[i + 2], kMarketVariables[i].name);
    }
    ASSERT_EQ(table.rows.size(), 1U);
    EXPECT_EQ(table.rows[0].size(), table.header.size());
}

TEST(MirlSimTest, VarsPicksTheColumns) {
    // The tick and days columns lead even when --vars is given, and the list is taken literally
    // after them. Asking for days therefore prints it a second time instead of being merged with
    // the leading column.
    const CsvTable table = SimTable({"--ticks", "1", "--vars", "P,days,Vm"});
    EXPECT_EQ(table.header, (std::vector<std::string>{"tick", "days", "P", "days", "Vm"}));
    ASSERT_EQ(table.rows.size(), 1U);
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"1", "0.001", "20", "0.001", "399.5"}));
}

TEST(MirlSimTest, RowsFollowEveryKthTickAndTheLast) {
    // A row is printed when the tick is a multiple of the interval or is the last one, and never
    // twice for the same tick. With 10 ticks, an interval of 3 gives 3, 6, 9 and the extra 10; an
    // interval of 5 reaches 10 by itself, so 10 appears once; 25 exceeds the run and leaves just
    // the last row.
    const struct {
        std::string ticks;
        std::string every; ///< empty: no --every
        std::vector<std::string> printed;
    } cases[] = {
        {"10", "3", {"3", "6", "9", "10"}},
        {"10", "5", {"5", "10"}},
        {"10", "1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"10", "25", {"10"}},
        {"10", "", {"10"}},
        {"1", "", {"1"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--ticks", c.ticks, "--vars", "Vm"};
        // An empty interval means the option is left off the command line altogether, which is a
        // different case from passing it with an empty value.
        if (!c.every.empty()) arguments.insert(arguments.end(), {"--every", c.every});
        const CsvTable table = SimTable(arguments);
        std::vector<std::string> printed;
        for (const auto& row : table.rows)
            printed.push_back(row.at(0));
        EXPECT_EQ(printed, c.printed) << "--ticks " << c.ticks << " --every " << c.every;
    }
}

// The runner's output read back must be the model's state to the last bit, row by row, with
// every number in the shortest text that does so.
TEST(MirlSimTest, EveryPrintedNumberIsTheModelsDoubleInShortestForm) {
    // The 300 ticks are not a multiple of 7, so the expected rows are the 42 multiples up to 294
    // plus one for tick 300, 43 in all. The two changes fall between printed ticks and first show
    // in the rows for 105 and 203.
    const CsvTable table = SimTable({"--ticks", "300", "--every", "7", "--set", "Rw=900",
                                     "--change", "100:SrefVm=650", "--change", "200:SgainRm=20"});
    Market market;
    // The order matters: the start values come first and the override follows, as --set has to win
    // over what InitModel stored.
    market.InitModel(DefaultControlValue);
    market.Rw = 900;
    std::size_t row = 0;
    for (std::int64_t tick = 1; tick <= 300; ++tick) {
        // A change for tick N is applied before tick N is computed, so that tick already runs with
        // the new value. Moving these lines below Tick() would shift both changes by one tick and
        // break the match.
        if (tick == 100) ApplyControlValue(market, ControlId::SrefVm, 650);
        if (tick == 200) ApplyControlValue(market, ControlId::SgainRm, 20);
        market.Tick();
        // Skipping happens after the step, so ticks without a row still advance the model and
        // still receive their changes.
        if (tick % 7 != 0 && tick != 300) continue;
        ASSERT_LT(row, table.rows.size());
        const auto& fields = table.rows[row];
        EXPECT_EQ(fields[0], std::to_string(tick));
        // Field 0 was compared above as a whole number. Field 1 is days, which is read separately,
        // and from field 2 on the column belongs to kMarketVariables[i - 2].
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const double expected = i == 1 ? market.days : market.*kMarketVariables[i - 2].member;
            // The shortest text of a double needs at most 24 characters, so 32 are enough.
            // std::to_chars writes no terminating zero, hence the string built from the begin and
            // end pointers.
            char shortest[32];
            char* end = std::to_chars(shortest, shortest + sizeof shortest, expected).ptr;
            EXPECT_EQ(fields[i], std::string(shortest, end)) << table.header[i] << " at " << tick;
            // Comparing bit patterns is stricter than ==, which would accept 0 for -0.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(test::ReadNumber(fields[i])),
                      std::bit_cast<std::uint64_t>(expected))
                << table.header[i] << " at " << tick;
        }
        ++row;
    }
    // The loop proves that no row is missing; this proves that there are no surplus rows after the
    // last expected one.
    EXPECT_EQ(row, table.rows.size());
}

TEST(MirlSimTest, SetOverridesAStartValue) {
    // From the start state with Rk 1 the capital consumer spends its whole reserve: Rk ends at 0
    // up to the rounding of spendK * dt.
    const CsvTable table = SimTable({"--ticks", "1", "--set", "Rk=1", "--vars", "Rk,spendK"});
    // Near would be too loose here, as it accepts anything within 1e-10 of 0. The remainder must
    // be below 1e-15 and yet not exactly 0, so the tiny rounding residue has to survive into the
    // printed text.
    const double rk = table.Number(0, "Rk");
    EXPECT_NE(rk, 0.0);
    EXPECT_LT(std::fabs(rk), 1e-15);
    EXPECT_PRED2(Near, table.Number(0, "spendK"), 1300);
}

TEST(MirlSimTest, ControlTextsAreReadAsTheWindowReadsThem) {
    // Text that is not a whole number, or is too large for one, gives the control's own fallback:
    // SUk=abc and SUk=- give 1, an empty SrefVm gives 100, 2.5 gives 1 for SgainVw, and
    // 99999999999 gives 1 for SrefVk. A leading sign is accepted, so +7 reads as 7. The same
    // SgainRm=50 yields 50 as a start text but 50 / 100 = 0.5 as a change.
    const struct {
        std::vector<std::string> arguments;
        std::string variable;
        double atTick1;
    } cases[] = {
        // At start: the value rule, no range limit; Sw and SEp are not read; no division.
        {{"--control", "SgainRm=50"}, "gainRm", 50},
        {{"--control", "SgainRm=20"}, "gainRm", 20},
        {{"--control", "SUk=abc"}, "Uk", 1},
        {{"--control", "SUk=-5"}, "Uk", -5},
        {{"--control", "SrefVm="}, "refVm", 100},
        {{"--control", "SgainVm=250"}, "gainVm", 250},
        {{"--control", "SgainVw=2.5"}, "gainVw", 1},
        {{"--control", "SrefRk=+7"}, "refRk", 7},
        {{"--control", "SrefVk=99999999999"}, "refVk", 1},
        {{"--control", "Sw=300", "--set", "w=300"}, "w", 300},
        {{"--control", "SEp=abc", "--set", "Ep=10"}, "Ep", 10},
        {{"--control", "SEp=200"}, "Ep", 200},
        // A change runs the handler: SgainRm divides, Sw and SEp take effect.
        {{"--change", "1:SgainRm=50"}, "gainRm", 0.5},
        {{"--change", "2:SgainRm=50"}, "gainRm", 50},
        {{"--change", "1:Sw=300"}, "w", 300},
        {{"--change", "1:SEp=abc"}, "Ep", 10},
        {{"--change", "1:SUk=-"}, "Uk", 1},
        {{"--control", "SUk=7", "--change", "1:SUk=195"}, "Uk", 195},
    };
    for (const auto& c : cases) {
        // Only the first row is compared, but the run needs two ticks: a change for tick 2 would
        // be refused in a run of one tick. That case shows that the gain is still 50 at tick 1,
        // before the change is due.
        std::vector<std::string> arguments{"--ticks", "2", "--every", "1", "--vars", c.variable};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CsvTable table = SimTable(arguments);
        ASSERT_EQ(table.rows.size(), 2U);
        EXPECT_EQ(table.Number(0, c.variable), c.atTick1) << c.arguments.back();
    }
}

TEST(MirlSimTest, ReserveGainAtStartAndAfterAChangeSteerTheSecondTick) {
    // YkRatio at tick 2 is 1.1 + 0.05 * gainRm.
    const CsvTable atStart = SimTable({"--ticks", "2", "--control", "SgainRm=50"});
    // With no --every the table has a single row, the one for tick 2, so row 0 is the second tick.
    // The start text leaves the gain at 50 and gives 1.1 + 0.05 * 50 = 3.6; the change divides it
    // to 0.5 and gives 1.1 + 0.05 * 0.5 = 1.125.
    const CsvTable changed = SimTable({"--ticks", "2", "--change", "1:SgainRm=50"});
    EXPECT_PRED2(Near, atStart.Number(0, "YkRatio"), 3.6);
    EXPECT_PRED2(Near, changed.Number(0, "YkRatio"), 1.125);
}

TEST(MirlSimTest, ChangesAtOneTickApplyInCommandLineOrder) {
    // Ticks decide first and command line order decides within a tick, so the last change for a
    // tick wins. In the fourth case tick 2 gets 700 and then x, which reads as the fallback 100,
    // and tick 3 gets 900 and then 1000. The first value is 500 throughout because no change is
    // due at tick 1.
    const struct {
        std::vector<std::string> changes;
        std::vector<double> refVm;
    } cases[] = {
        {{"2:SrefVm=700", "2:SrefVm=800"}, {500, 800, 800}},
        {{"2:SrefVm=800", "2:SrefVm=700"}, {500, 700, 700}},
        {{"3:SrefVm=900", "2:SrefVm=700"}, {500, 700, 900}},
        {{"3:SrefVm=900", "2:SrefVm=700", "2:SrefVm=x", "3:SrefVm=1000"}, {500, 100, 1000}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--ticks", "3", "--every", "1", "--vars", "refVm"};
        for (const std::string& change : c.changes) {
            arguments.insert(arguments.end(), {"--change", change});
        }
        const CsvTable table = SimTable(arguments);
        ASSERT_EQ(table.rows.size(), 3U);
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(table.Number(row, "refVm"), c.refVm[row]) << c.changes.front();
        }
    }
}

TEST(MirlSimTest, OutputFileHoldsWhatStandardOutputShows) {
    TemporaryDirectory directory;
    const std::string target = directory.File("run.csv");
    // The file exists beforehand with other content, so the comparison below also shows that the
    // output replaces it and does not append to it.
    WriteFile(target, "old\n");
    const std::vector<std::string> arguments{"--ticks", "60", "--every", "20"};
    const ProcessResult toStdout = Sim(arguments);
    std::vector<std::string> toFileArguments = arguments;
    toFileArguments.insert(toFileArguments.end(), {"--output", target});
    const ProcessResult toFile = Sim(toFileArguments);
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(ReadFile(target), toStdout.out);
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"run.csv"});
}

TEST(MirlSimTest, BadInputFailsBeforeTouchingTheOutput) {
    // The bounds in the messages come from the run itself: five ticks give 1..5, and without
    // --ticks the default of 1000 gives 1..1000. Ticks count from 1, so a change at tick 0 is
    // outside the range.
    const struct {
        std::vector<std::string> arguments;
        std::string fragment;
    } cases[] = {
        {{"--control", "SrefXX=5"}, "unknown control 'SrefXX' in --control SrefXX=5"},
        {{"--change", "3:Nope=5"}, "unknown control 'Nope'"},
        {{"--set", "Foo=1"}, "unknown variable 'Foo' in --set Foo=1"},
        {{"--vars", "Vm,Foo"}, "unknown variable 'Foo'"},
        {{"--set", "Rm=1.5.2"}, "invalid number '1.5.2'"},
        {{"--set", "Rm=nan"}, "not finite"},
        {{"--ticks", "ten"}, "invalid tick count 'ten'"},
        {{"--every", "-1"}, "invalid interval '-1'"},
        {{"--size", "10by10"}, "invalid size '10by10'"},
        {{"--ticks", "5", "--change", "6:SrefVm=5"}, "tick 6 outside 1..5"},
        {{"--change", "0:SrefVm=5"}, "tick 0 outside 1..1000"},
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"--ticks"}, "option '--ticks' requires an argument"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--set", "P=0"}, "P must be positive (the model divides by it), not 0 in --set P=0"},
        {{"--set", "dt=0"}, "dt must be positive (the model divides by it), not 0 in --set dt=0"},
    };
    TemporaryDirectory directory;
    const std::string target = directory.File("keep.csv");
    const std::string picture = directory.File("keep.png");
    const std::string precious = "tick,days\n1,0.001\n";
    // The content is deliberately no picture, so a file that was rewritten as one could not be
    // mistaken for the old one.
    const std::string preciousPicture = "not really a PNG";
    WriteFile(target, precious);
    WriteFile(picture, preciousPicture);
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--output", target, "--png", picture};
        // The case's arguments go last on purpose. A bare --ticks must end the command line to
        // lack its value; followed by --output it would take that word as the value. Both outputs
        // are valid, so the case's own argument is what makes the run fail.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.fragment);
        ExpectCleanFailure(Sim(arguments), c.fragment);
        EXPECT_EQ(ReadFile(target), precious);
        EXPECT_EQ(ReadFile(picture), preciousPicture);
        EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"keep.csv", "keep.png"}));
    }
}

TEST(MirlSimTest, UnwritableOutputFailsBeforeTheRun) {
    TemporaryDirectory directory;
    WriteFile(directory.File("plain"), "plain\n");
    std::filesystem::create_directory(directory.path() / "folder");
    // Each target fails for a different reason: its parent does not exist, its parent is a regular
    // file, or the target itself is a directory.
    const struct {
        std::string target;
        std::string fragment;
    } cases[] = {
        {directory.File("missing/out.csv"), "No such file or directory"},
        {directory.File("plain/out.csv"), "Not a directory"},
        {directory.File("folder"), "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ExpectCleanFailure(Sim({"--output", c.target}),
                           "cannot write '" + c.target + "': " + c.fragment);
        // The picture's path is held to the same checks and wording as the CSV's.
        ExpectCleanFailure(Sim({"--png", c.target}),
                           "cannot write '" + c.target + "': " + c.fragment);
    }
    EXPECT_EQ(ReadFile(directory.File("plain")), "plain\n");
    // No missing folder was created on the way, and no partial file stays beside the old entries.
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"folder", "plain"}));
}

TEST(MirlSimTest, AFullStandardOutputIsAnError) {
    // Writes to /dev/full fail with "No space left on device", which gives a full disk without
    // filling one.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "this system has no /dev/full";
    // A shell is used for the redirection. The argument after the script becomes $0, so the
    // program's path needs no quoting inside the script text, and exec replaces the shell, so the
    // exit code is the program's own.
    const ProcessResult result =
        test::RunProcess("/bin/sh", {"-c", "exec \"$0\" --ticks 5 >/dev/full", MIRL_SIM_PATH});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "mirl-sim: cannot write standard output: No space left on device\n");
}

TEST(MirlSimTest, ReadOnlyDirectoryKeepsItsFile) {
    // Root is not bound by the permission bits, so the write would succeed and the expected
    // failure would not come.
    if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only directory";
    TemporaryDirectory directory;
    const std::string target = directory.File("keep.csv");
    WriteFile(target, "precious\n");
    // Mode 0555 allows listing and entering the directory but not creating, renaming or removing
    // entries in it. The old file can still be read, but a new one cannot be put in its place.
    ASSERT_EQ(chmod(directory.path().c_str(), 0555), 0);
    ExpectCleanFailure(Sim({"--output", target}), "cannot write '" + target + "'");
    // Write permission has to come back before the directory is cleaned up, since the file inside
    // could not be removed without it.
    chmod(directory.path().c_str(), 0755);
    EXPECT_EQ(ReadFile(target), "precious\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"keep.csv"});
}

TEST(MirlSimTest, HelpAndVersionGoToStandardOutput) {
    const ProcessResult help = Sim({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this line.
    EXPECT_EQ(help.out.rfind("Usage: mirl-sim [OPTION]...\n", 0), 0U);
    EXPECT_EQ(help.err, "");
    const ProcessResult version = Sim({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("mirl-sim (Mirl) ", 0), 0U);
    EXPECT_EQ(Lines(version.out).size(), 1U);
    EXPECT_EQ(version.err, "");
}

/// An environment with no display at all, as on a build server.
const test::EnvironmentChanges kNoDisplay{{"DISPLAY", std::nullopt},
                                          {"WAYLAND_DISPLAY", std::nullopt},
                                          {"QT_QPA_PLATFORM", std::nullopt}};

TEST(MirlSimTest, PictureShowsTheBackdropAndTheDashboardAtTheRequestedSize) {
    TemporaryDirectory directory;
    const std::string target = directory.File("dashboard.png");
    const ProcessResult result =
        Sim({"--ticks", "100", "--vars", "P", "--png", target, "--size", "640x480"}, kNoDisplay);
    // The test stops here on failure, with the program's message, since there would be no picture
    // to load below.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ParseCsv(result.out).Number(0, "P"), 20);

    const std::string bytes = ReadFile(target);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(target), "PNG"));
    EXPECT_EQ(picture.width(), 640);
    EXPECT_EQ(picture.height(), 480);
    // QColor::rgb() reports an opaque alpha, as qRgb() does, so the comparisons rest on red, green
    // and blue alone. The bar checked below starts at x = 231, so its 150th pixel is at 231 + 149
    // = 380, and the row sampled for slot 3 is y = 16 + 6 + 3 * 14 + 4 = 68. The status line is
    // sampled at y = 480 - 25 + 2 = 457.
    const auto rgb = [&picture](int x, int y) { return picture.pixelColor(x, y).rgb(); };
    EXPECT_EQ(rgb(200, 10), qRgb(200, 200, 200)); // the backdrop
    EXPECT_EQ(rgb(10, 10), qRgb(240, 240, 240));  // the window's own background
    EXPECT_EQ(rgb(400, 10), qRgb(240, 240, 240)); // right of the backdrop (half the width)
    // The price bar (plant slot 3) at 20 is 150 pixels long: its last column is red.
    EXPECT_EQ(rgb(231 + 149, 16 + 6 + 3 * 14 + 4), qRgb(255, 0, 0));
    // The status line's white box, 25 pixels above the bottom, starts with two blanks.
    EXPECT_EQ(rgb(1, 480 - 25 + 2), qRgb(255, 255, 255));
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"dashboard.png"});
}

TEST(MirlSimTest, WithoutAPictureNoDisplayIsNeeded) {
    // A GUI application on the xcb platform with no display would abort the run.
    test::EnvironmentChanges environment = kNoDisplay;
    // Forcing xcb while DISPLAY is unset makes any attempt to start the GUI platform fail, so a
    // run that succeeds cannot have tried.
    environment["QT_QPA_PLATFORM"] = "xcb";
    const ProcessResult result = Sim({"--ticks", "10", "--vars", "Vm"}, environment);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ParseCsv(result.out).rows.size(), 1U);
}

TEST(MirlSimTest, APlatformThatCannotStartFailsCleanly) {
    TemporaryDirectory directory;
    const std::string target = directory.File("keep.csv");
    const std::string picture = directory.File("new.png");
    WriteFile(target, "precious\n");
    test::EnvironmentChanges environment = kNoDisplay;
    environment["QT_QPA_PLATFORM"] = "xcb";
    const ProcessResult result =
        Sim({"--ticks", "10", "--output", target, "--png", picture}, environment);
    // The message from Qt is passed on under the program's own prefix, and the next check holds
    // the whole error output to one line.
    ExpectCleanFailure(result, "mirl-sim: Qt: ");
    EXPECT_EQ(Lines(result.err).size(), 1U);
    // The CSV could have been written without a display, but it is not replaced when the picture
    // asked for with it cannot be made.
    EXPECT_EQ(ReadFile(target), "precious\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"keep.csv"});
}

// The rows of a long run go out in many writes; every one of them reaches the output.
TEST(MirlSimTest, EveryRowOfALongRunReachesTheOutput) {
    TemporaryDirectory directory;
    const std::string target = directory.File("long.csv");
    const ProcessResult result = Sim({"--ticks", "5000", "--every", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // One header line and 5000 rows make 5001 lines.
    EXPECT_EQ(Lines(result.out).size(), 5001U);
    ASSERT_EQ(Sim({"--ticks", "5000", "--every", "1", "--output", target}).exitCode, 0);
    // The file comes from a second run, so this equality also relies on equal arguments giving
    // byte-for-byte equal output.
    EXPECT_EQ(ReadFile(target), result.out);
}

// An argument with control characters or escape sequences is echoed inert, on one line.
TEST(MirlSimTest, MessagesShowControlCharactersEscaped) {
    // The newline must come back as a backslash and an n, both in the quoted value and in the
    // echoed option. The upper bound in the message is the largest signed 64-bit integer.
    const ProcessResult ticks = Sim({"--ticks", "5\n6"});
    EXPECT_EQ(ticks.exitCode, 2);
    EXPECT_EQ(ticks.err, "mirl-sim: invalid tick count '5\\n6' in --ticks 5\\n6: expected a whole "
                         "number from 1 to 9223372036854775807\n");
    // These sequences would clear the terminal and turn its text red if they were echoed raw. The
    // slash makes them the name of a directory that does not exist, which is what brings the path
    // into a message.
    const ProcessResult output = Sim({"--output", "\x1b[2J\x1b[31m/out.csv"});
    EXPECT_EQ(output.exitCode, 2);
    EXPECT_EQ(output.err, "mirl-sim: cannot write '\\x1b[2J\\x1b[31m/out.csv': No such file or "
                          "directory\n");
}

// An argument echoed in a message is cut after 60 characters as the terminal shows them.
TEST(MirlSimTest, LongArgumentsAreCutInMessagesAsTheyAreShown) {
    // A byte 0x80 is shown as the four characters \x80, so 15 of them fill the 60 characters,
    // while 60 plain letters are needed for the same width.
    std::string stray;
    for (int i = 0; i < 15; ++i)
        stray += "\\x80";
    const std::string letters(60, 'x');
    const std::string expected = ": expected a whole number from 1 to 9223372036854775807\n";
    // The leading dashes of an unknown option count towards the 60: two dashes and 58 letters.
    // With escapes, two dashes and 14 escapes make 58, and a fifteenth would reach 62, so it is
    // dropped whole and not split. The arguments stay at 100,000 bytes because Linux limits a
    // single argument to 128 KiB.
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--ticks", std::string(100'000, '\x80')},
         "mirl-sim: invalid tick count '" + stray + "...' in --ticks " + stray + "..." + expected},
        {{"--ticks", std::string(100'000, 'x')},
         "mirl-sim: invalid tick count '" + letters + "...' in --ticks " + letters + "..." +
             expected},
        {{"--" + std::string(100'000, 'x')},
         "mirl-sim: unrecognized option '--" + letters.substr(2) +
             "...'\nTry 'mirl-sim --help' for more information.\n"},
        {{"sweep", "--" + std::string(100'000, '\x80')},
         "mirl-sim: unrecognized option '--" + stray.substr(4) +
             "...'\nTry 'mirl-sim sweep --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Sim(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, c.err);
    }
}

// Two outputs that are one file would overwrite each other; names that differ do not make them
// two files.
TEST(MirlSimTest, OutputsThatAreOneFileAreRefused) {
    TemporaryDirectory directory;
    const std::string target = directory.File("target.out");
    const std::string link = directory.File("link.out");
    const std::string dangling = directory.File("dangling.out");
    WriteFile(target, "precious\n");
    std::filesystem::create_symlink(target, link);
    // The link's target is relative and does not exist yet, so the clash with new.out has to be
    // found without a file to compare.
    std::filesystem::create_symlink("new.out", dangling);
    const struct {
        std::string output;
        std::string picture;
    } cases[] = {
        {link, target},
        {target, link},
        {dangling, directory.File("new.out")},
        {directory.File("sub/../target.out"), target},
    };
    // The folder must exist before the runs, since the system resolves sub/.. only through a real
    // directory.
    std::filesystem::create_directory(directory.path() / "sub");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output + " and " + c.picture);
        ExpectCleanFailure(Sim({"--ticks", "1", "--output", c.output, "--png", c.picture}),
                           "--output and --png name the same file");
        EXPECT_EQ(ReadFile(target), "precious\n");
    }
    // The dangling link is still there and new.out was not created through it.
    EXPECT_EQ(directory.Entries(),
              (std::vector<std::string>{"dangling.out", "link.out", "sub", "target.out"}));
}

// A run ended by a signal while it writes its outputs leaves the old files and nothing else:
// no hidden temporary file beside them, whichever signal it was.
TEST(MirlSimTest, ARunEndedByASignalLeavesTheOldFilesAndNothingElse) {
    // SIGKILL cannot be caught, so no handler or destructor gets to clean up in that case, and the
    // directory must still hold nothing but the old file.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        TemporaryDirectory directory;
        const std::string csv = directory.File("out.csv");
        WriteFile(csv, "old\n");
        // The tick count is large so that the run is still busy when the signal arrives; a short
        // one could finish and replace the file first.
        const auto run =
            test::StartProcess(MIRL_SIM_PATH, {"--ticks", "400000000", "--output", csv});
        // The new content's file is open: the run has begun writing.
        ASSERT_TRUE(
            test::WaitFor([&] { return test::OpenFilesIn(run->pid(), directory.path()) == 1; }));
        kill(run->pid(), signal);
        // Zero is not the number of any signal in the list, so the check below cannot pass on the
        // initial value.
        int endedBy = 0;
        run->Wait(&endedBy);
        EXPECT_EQ(endedBy, signal) << "the run was not ended by the signal";
        EXPECT_EQ(ReadFile(csv), "old\n");
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"});
    }
}

// The picture's place turns into a folder while the run goes on: the picture cannot be put in
// place, and then the CSV is not either.
TEST(MirlSimTest, TwoOutputsReplaceTheirFilesBothOrNeither) {
    TemporaryDirectory directory;
    const std::string csv = directory.File("out.csv");
    const std::string png = directory.File("out.png");
    WriteFile(csv, "old csv\n");
    WriteFile(png, "old png\n");
    const auto run =
        test::StartProcess(MIRL_SIM_PATH, {"--ticks", "20000000", "--output", csv, "--png", png});
    // Both outputs are open: the run has begun, and its commit is seconds away.
    ASSERT_TRUE(
        test::WaitFor([&] { return test::OpenFilesIn(run->pid(), directory.path()) == 2; }));
    // The swap must fall between the opening of the outputs and their commit. Done earlier, the
    // folder would be refused at the start; done later, the picture would already be in place.
    std::filesystem::remove(png);
    std::filesystem::create_directory(png);
    const ProcessResult result = run->Wait();
    // A run that finished before the swap would exit with 0, so this separates a test that came
    // too late from a real failure of the rule checked below.
    ASSERT_EQ(result.exitCode, 2) << "the run ended before the picture's place changed";
    EXPECT_EQ(result.err, "mirl-sim: cannot write '" + png + "': Is a directory\n");
    EXPECT_EQ(ReadFile(csv), "old csv\n");
    // The name out.png now belongs to the folder made above, so these two entries mean that no
    // temporary file is left.
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"out.csv", "out.png"}));
}

} // namespace
} // namespace mirl
