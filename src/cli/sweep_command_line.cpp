/*
 * Turns the arguments of the sweep command into settings that are ready to run, or into an error.
 * SweepParser fills an option table whose rows call back into the parser; ReadOptions works
 * through the arguments with it, and each handler checks its own value and stores it. Rules that
 * involve several options wait for CheckWhole, because the options may come in any order. It also
 * reads the scenario and works out the runs of the shard and the number of jobs. The help and
 * completion texts come from the same table, through a parser that parses nothing.
 */
#include "mirl/cli/sweep_command_line.hpp"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "mirl/base/file_replacement.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/base/option_values.hpp"
#include "mirl/base/text.hpp"
#include "mirl/cli/plot_output.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/sweep/decimal_range.hpp"
#include "mirl/sweep/run_series.hpp"
#include "mirl/sweep/sweep_limits.hpp"
#include "name_list.hpp"
#include "run_setup_options.hpp"

namespace mirl {

namespace {

constexpr int kMostJobs = 1024;

// Makes the plain Error used for a bad value or a clash of options; only the sweep without a
// measure takes Error::Usage instead.
Error Refused(std::string what) {
    return Error(std::move(what));
}

/// The values of a list V1,V2,...: numbers, none twice.
Result<std::vector<double>> ListValues(std::string_view list, const std::string& echo) {
    // The values stay in the order they were written, because a value's position decides the
    // numbers of its runs. The chart sorts them for itself.
    std::vector<double> values;
    for (const std::string_view item : SplitList(list)) {
        // Tested before ParseNumber, so that the message speaks of an empty value and not of a
        // malformed number.
        if (item.empty()) return Refused("empty value in " + echo);
        double value = 0;
        if (const NumberProblem problem = ParseNumber(item, value);
            problem != NumberProblem::None) {
            return Refused(NumberProblemText(problem, item) + " in " + echo);
        }
        // The numbers are compared, not their text, so 1,1.0 is refused as the same value twice.
        if (std::find(values.begin(), values.end(), value) != values.end()) {
            return Refused("value " + Quoted(item) + " listed twice in " + echo);
        }
        values.push_back(value);
    }
    return values;
}

/// What the sweep's help says of the run's options, which the plain runner's help describes.
std::string RunSetupHelp(std::string_view name) {
    // Only the options whose meaning or default needs a word here have a text. For every other
    // name the result is empty, and the constructor puts that in place of the row's help.
    if (name == "scenario") {
        return "start from a scenario file; --vary overrides the file's or the options' entry of "
               "the same name";
    }
    if (name == "ticks") return "(default 1000)";
    return {};
}

class SweepParser {
public:
    SweepParser();
    // The callbacks in table_ hold the address of this parser, so a copy's table would still write
    // into the original. Deleting the copy operations also leaves the class without a move.
    SweepParser(const SweepParser&) = delete;
    SweepParser& operator=(const SweepParser&) = delete;

    Result<SweepCommandLine> Parse(std::span<const std::string_view> arguments);
    const OptionTable& table() const { return table_; }

private:
    Status OnVary(std::string_view value);
    Status OnMeasure(std::string_view value);
    Status OnWindow(std::string_view value);
    Status OnJobs(std::string_view value);
    Status OnShard(std::string_view value);
    Status OnOutput(std::string_view value);
    Status OnPlot(std::string_view value);
    Status OnPlotMeasure(std::string_view value);

    /// Checks the options against each other, reads the scenario file and puts the plan
    /// together; the sweep library checks its rules.
    Status CheckWhole();
    Status CheckPlot();
    Status CheckFiles() const;

    RunSetup setup_;
    SweepCommandLine result_;
    // Stays empty until --jobs is given, which is how CheckWhole knows to use the number of cores.
    std::optional<int> jobs_;
    // Held as a measure and not yet as an index, because --plot-measure may come before the
    // --measure that lists it. CheckPlot looks up the index once all options are read.
    std::optional<Measure> plotMeasure_;
    std::vector<std::string> seriesShaped_; ///< the options given that shape --series
    OptionTable table_;
};

SweepParser::SweepParser() {
    // Binds a member function to this parser, so that each row gets a plain callable taking the
    // option's value. The parser has to outlive every use of the table.
    const auto own = [this](Status (SweepParser::*handle)(std::string_view)) {
        return [this, handle](std::string_view value) { return (this->*handle)(value); };
    };
    // The rows shared with the plain runner write into setup_. Their help is replaced before they
    // are moved into the table further down.
    std::vector<OptionRow> runRows = RunSetupRows(setup_);
    for (OptionRow& row : runRows)
        row.help = RunSetupHelp(row.name);

    table_.usage =
        "Usage: mirl-sim sweep --vary NAME=RANGE... --measure KIND:VAR,... [OPTION]...\n";
    table_.description =
        "Run the market once for every combination of the varied parameters, on every\n"
        "core, and write one CSV row per run: the varied values, then the measures.\n"
        "\n";
    table_.sections.push_back(
        {"What varies:",
         {{"vary", "NAME=RANGE",
           "NAME is a control (the text it holds at start) or a model variable (its start value, "
           "as --set); RANGE is FROM:TO:STEP or a list V1,V2,...  FROM:TO:STEP gives FROM, "
           "FROM+STEP, ... while they do not pass TO, each worked out in decimal as written and "
           "rounded once (0:1:0.1 gives 0.3, not 0.30000000000000004, and ends on 1).  A "
           "control takes whole numbers within its range only (SgainVm from 1 to 100).  With "
           "several --vary every combination runs, the first varying slowest.  At most " +
               std::to_string(kMostRuns) + " runs.",
           own(&SweepParser::OnVary), "parameter="}}});
    table_.sections.push_back(
        {"What is measured:",
         {{"measure", "KIND:VAR,...",
           "what to measure of each run, each at most once; may be repeated.  KIND is one of\n"
           "  final      VAR after the last tick\n"
           "  mean       its mean over the window\n"
           "  min, max   its least and greatest value there\n"
           "  amplitude  max - min\n"
           "  settle     the first day from which VAR stays within 1% of its final value to the "
           "end; empty when it does not stay so over the whole window at least.  It keeps " +
               std::to_string(kSettleTickBytes) +
               " bytes a tick of VAR in each run under way: ticks x settle variables x runs at a "
               "time (--jobs) may be at most " +
               std::to_string(kMostSettleTicks) + " (1.6 GB)",
           own(&SweepParser::OnMeasure), "measures"},
          {"window", "D",
           "the window: the last D days of each run, rounded to whole ticks (default: the last "
           "tenth of the run)",
           own(&SweepParser::OnWindow)}}});
    table_.sections.push_back(
        {"The runs, as the plain runner reads these options (see mirl-sim --help):",
         std::move(runRows)});
    table_.sections.push_back(
        {"How and where:",
         {{"jobs", "N", "run N runs at a time (default: one per core)", own(&SweepParser::OnJobs)},
          {"shard", "K/N",
           "run only the K-th of N consecutive parts of the runs.  Only shard 1 writes the "
           "header, so the shards' outputs put together in order, as cat does, are the whole "
           "sweep's, byte for byte",
           own(&SweepParser::OnShard)},
          {"output", "FILE",
           "write the CSV to FILE instead of standard output; FILE is replaced only when the "
           "sweep succeeds",
           own(&SweepParser::OnOutput), "file"},
          {"plot", "FILE.svg|FILE.png",
           "also draw the first measure against the first varied parameter, a line for each "
           "value of a second one, 800x600, as SVG or PNG by the end of FILE's name; a line of "
           "more points than pixel columns is drawn through each column's least and greatest "
           "value",
           own(&SweepParser::OnPlot), "file:svg,png"},
          {"plot-heatmap",
           {},
           "draw a heat map of the measure over the first two varied parameters instead, its "
           "colour scale in the measure's unit (days for settle)",
           [this](std::string_view) -> Status {
               // Only the wish is noted here. That --plot is given and exactly two parameters vary
               // is for CheckPlot to test.
               result_.settings.heatMap = true;
               return {};
           }},
          {"plot-measure", "KIND:VAR",
           "the measure --plot draws, one of those of --measure (default: the first)",
           own(&SweepParser::OnPlotMeasure), "measure"},
          {"series", "FOLDER",
           "write each run's own CSV into FOLDER as well, the rows mirl-sim prints for the run "
           "(see --every and --vars), named by the run's number and its parameters' values, "
           "run-007_SgainVm=10_SrefVm=300.csv.  FOLDER must not exist yet or be empty; it "
           "appears only when the sweep succeeds, with every run's file (all of them, or none, "
           "as the other outputs).  At most " +
               std::to_string(kMostSeriesRuns) + " runs",
           [this](std::string_view value) -> Status {
               // An empty seriesPath means that no series is wanted, so an empty name let through
               // would switch the option off without a word.
               if (value.empty()) return Refused("empty folder name in --series");
               result_.settings.seriesPath = std::string(value);
               return {};
           },
           "folder"},
          {"every", "K",
           "the rows of --series: after every K-th tick, and after the last (default: the "
           "scenario's [run] every, else every tick)",
           [this](std::string_view value) {
               // Noted so that CheckFiles can refuse --every without --series, where it would
               // shape nothing.
               seriesShaped_.push_back("--every");
               return ReadEvery(setup_, value);
           }},
          {"vars", "LIST",
           "the columns of --series (comma-separated, each at most once), in this order "
           "(default: the scenario's [run] vars, else every variable)",
           [this](std::string_view value) {
               seriesShaped_.push_back("--vars");
               return ReadVars(setup_, value);
           },
           "variables"}}});
    table_.epilogue =
        "\n"
        "The rows come in the order of the combinations whatever the number of jobs,\n"
        "and every number is written in the shortest form that reads back as the same\n"
        "double.  Every run is the run the plain runner makes with the same setup.\n"
        "A row is kept only until it is written: the rows done and not yet written\n"
        "take at most 16 MiB whatever the number of runs, and the threads wait for the\n"
        "writer rather than run further ahead.  --plot keeps the first measure of\n"
        "every run besides, 8 bytes a run (80 MB at 10000000 runs).\n"
        "A progress bar with the time left is shown on standard error when it is a\n"
        "terminal (and the CSV is not going to the same terminal).  Ctrl+C stops every\n"
        "run at once and leaves no output file behind.\n"
        "\n"
        "Exit status: 0 on success, 2 on any error (bad option, range or value, bad\n"
        "scenario file, unwritable output), before any run starts where it can be told.\n";
    table_.words = NameWords();
}

// The checks across options run only for OptionAction::Run, so asking for help does not also need
// a --measure or a readable scenario. The result is moved out of the member at the end, so a
// parser is good for one call.
Result<SweepCommandLine> SweepParser::Parse(std::span<const std::string_view> arguments) {
    const Result<OptionAction> action = ReadOptions(table_, arguments);
    if (!action) return action.error();
    result_.action = *action;
    if (*action == OptionAction::Run) {
        if (Status whole = CheckWhole(); !whole) return whole.error();
    }
    return std::move(result_);
}

Status SweepParser::OnVary(std::string_view value) {
    const std::string echo = Echo("vary", value);
    // The name ends at the first equals sign. A further one would land in the range text and be
    // judged there as part of a number.
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) {
        return Refused("expected NAME=FROM:TO:STEP or NAME=V1,V2,... in " + echo);
    }
    const std::string_view name = value.substr(0, equals);
    const std::string_view rangeText = value.substr(equals + 1);

    Result<SweepParameter> named = ParameterNamed(name, " in " + echo);
    if (!named) return named.error();
    SweepParameter parameter = std::move(named).value();
    // Looked for across the earlier --vary options. A name varied twice would give each run two
    // values for one parameter.
    for (const SweepParameter& other : result_.settings.plan.parameters) {
        if (other.name == name) return Refused(Quoted(name) + " varied twice in " + echo);
    }

    // A colon selects the FROM:TO:STEP form; without one the text is a list, so NAME=10 is a list
    // of a single value. For 0:1:0.1 the colons stand at 1 and 3, which cuts out 0, 1 and 0.1.
    if (const std::size_t first = rangeText.find(':'); first != std::string_view::npos) {
        const std::size_t second = rangeText.find(':', first + 1);
        // Exactly two colons are accepted: 0:1 lacks the second, and 0:1:2:3 has one too many.
        if (second == std::string_view::npos ||
            rangeText.find(':', second + 1) != std::string_view::npos) {
            return Refused("expected FROM:TO:STEP in " + echo);
        }
        // The range is held to kMostRuns values, since one parameter with more would already
        // exceed the runs allowed for the whole sweep.
        Result<std::vector<double>> range =
            RangeValues(rangeText.substr(0, first), rangeText.substr(first + 1, second - first - 1),
                        rangeText.substr(second + 1), kMostRuns);
        if (!range) return Refused(range.error().what + " in " + echo);
        parameter.values = std::move(range).value();
    } else {
        Result<std::vector<double>> listed = ListValues(rangeText, echo);
        if (!listed) return listed.error();
        parameter.values = std::move(listed).value();
    }

    // Both forms pass through this check before the parameter joins the plan, so the plan never
    // holds values that were refused.
    if (const Status values = CheckParameterValues(parameter); !values) {
        return Refused(values.error().what + " in " + echo);
    }
    // The order of the --vary options is kept and has meaning: the first parameter varies slowest
    // and becomes the horizontal axis of the chart, and the second gives its lines or its vertical
    // axis.
    result_.settings.plan.parameters.push_back(std::move(parameter));
    return {};
}

Status SweepParser::OnMeasure(std::string_view value) {
    const std::string echo = Echo("measure", value);
    std::vector<Measure>& measures = result_.settings.plan.measures;
    for (const std::string_view item : SplitList(value)) {
        if (item.empty()) return Refused("empty measure in " + echo);
        Result<Measure> measure = ReadMeasure(item, " in " + echo);
        if (!measure) return measure.error();
        // The search covers measures from earlier --measure options as well as earlier items of
        // this one. Kind and variable must both agree, so the final value and the mean of one
        // variable may stand side by side.
        const bool listed = std::any_of(measures.begin(), measures.end(), [&](const Measure& m) {
            return m.kind == measure->kind && m.variable.member == measure->variable.member;
        });
        if (listed) return Refused("measure " + Quoted(item) + " listed twice in " + echo);
        // The position in this list is the index by which settings.plotMeasure picks a measure out
        // of a run's results, so the order must not change afterwards.
        measures.push_back(*measure);
    }
    return {};
}

Status SweepParser::OnWindow(std::string_view value) {
    double days = 0;
    const NumberProblem problem = ParseNumber(value, days);
    // Written as a negated comparison so that a NaN would be refused too, as it is not above 0.
    // The days are turned into ticks later, because the length of a run is not known yet.
    if (problem != NumberProblem::None || !(days > 0)) {
        return Refused("invalid window " + Quoted(value) + " in " + Echo("window", value) +
                       ": expected a number of days above 0");
    }
    result_.settings.plan.windowDays = days;
    return {};
}

Status SweepParser::OnJobs(std::string_view value) {
    const std::optional<std::int64_t> jobs = ParseWhole(value);
    // The range is tested on the 64-bit number, so the cast to int below cannot cut anything off.
    if (!jobs || *jobs < 1 || *jobs > kMostJobs) {
        return Refused("invalid job count " + Quoted(value) + " in " + Echo("jobs", value) +
                       ": expected a whole number from 1 to " + std::to_string(kMostJobs));
    }
    jobs_ = static_cast<int>(*jobs);
    return {};
}

Status SweepParser::OnShard(std::string_view value) {
    const std::size_t slash = value.find('/');
    // Without a slash both numbers stay empty and end in the same refusal as a malformed one. For
    // 2/4 the slash is at 1, which leaves 2 and 4.
    const std::optional<std::int64_t> shard =
        slash == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(0, slash));
    const std::optional<std::int64_t> shards =
        slash == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(slash + 1));
    // The upper limit on N bounds K as well, since K may not exceed N. Thus 0/4 and 5/4 are
    // refused, and 4/4 is the last part.
    if (!shard || !shards || *shard < 1 || *shard > *shards || *shards > kMostRuns) {
        return Refused(
            "invalid shard " + Quoted(value) + " in " + Echo("shard", value) +
            ": expected K/N, whole numbers with 1 <= K <= N <= " + std::to_string(kMostRuns));
    }
    result_.settings.shard = *shard;
    result_.settings.shards = *shards;
    return {};
}

Status SweepParser::OnOutput(std::string_view value) {
    // An empty outputPath stands for standard output, so an empty name must not reach the
    // settings.
    if (value.empty()) return Refused("empty file name in --output");
    result_.settings.outputPath = std::string(value);
    return {};
}

Status SweepParser::OnPlot(std::string_view value) {
    if (value.empty()) return Refused("empty file name in --plot");
    // SweepPlotOutput::Render draws a PNG for whatever is not SVG and relies on names with any
    // other ending having been refused here.
    if (!PlotFormatOf(value)) {
        return Refused("invalid picture name " + Quoted(value) + " in " + Echo("plot", value) +
                       ": expected a name ending in .svg or .png");
    }
    result_.settings.plotPath = std::string(value);
    return {};
}

Status SweepParser::OnPlotMeasure(std::string_view value) {
    Result<Measure> measure = ReadMeasure(value, " in " + Echo("plot-measure", value));
    if (!measure) return measure.error();
    plotMeasure_ = *measure;
    return {};
}

// The order matters. The run count is checked before CheckFiles and ShardRange use it, and all
// that can be told from the options alone comes before the scenario file is read. The checks on
// ticks and memory come last, because they need the merged scenario.
Status SweepParser::CheckWhole() {
    SweepSettings& settings = result_.settings;
    SweepPlan& plan = settings.plan;
    if (plan.measures.empty()) {
        return Error::Usage("nothing to measure: name at least one KIND:VAR with --measure");
    }
    if (const Status count = CheckRunCount(plan.parameters); !count) return count;
    if (const Status plot = CheckPlot(); !plot) return plot;
    if (const Status files = CheckFiles(); !files) return files;

    Result<Scenario> file = setup_.ReadScenario();
    if (!file) return file.error();
    // The number of ticks, the row interval and the columns may come from the file or from the
    // options, so they are read from the merged scenario only.
    const Result<Scenario> merged = MergeScenarios(*file, setup_.options);
    if (!merged) return merged.error();
    plan.base = MergedRunOf(*merged);
    // An interval of 0 means that none was set, and the series then gets a row for every tick.
    settings.series.every = plan.base.every > 0 ? plan.base.every : 1;
    settings.series.columns = plan.base.columns;
    if (const Status ticks = setup_.CheckChangeTicks(plan.base.ticks); !ticks) return ticks;
    if (const Status ticks = CheckRunTicks(plan); !ticks) return ticks;
    // The range is cut from the runs of the whole sweep, and the memory check below counts only
    // the runs of this shard.
    settings.runs = ShardRange(RunCount(plan.parameters), settings.shard, settings.shards);
    // hardware_concurrency may return 0 when the number of cores is unknown, and the sweep needs
    // at least one job.
    settings.jobs =
        jobs_.value_or(std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    return CheckSweepMemory(plan, settings.runs, settings.jobs);
}

// Turns --plot-measure into an index and makes sure the chart has one or two varied parameters to
// draw. The chart functions take the parameters by position and rely on that.
Status SweepParser::CheckPlot() {
    const SweepSettings& settings = result_.settings;
    const std::size_t varied = settings.plan.parameters.size();
    // Without a picture to draw, the options that only shape it are refused rather than ignored.
    if (settings.plotPath.empty()) {
        if (settings.heatMap) {
            return Refused("--plot-heatmap draws the chart of --plot: name its file");
        }
        if (plotMeasure_) return Refused("--plot-measure chooses what --plot draws: name its file");
        return {};
    }
    if (plotMeasure_) {
        const std::vector<Measure>& measures = settings.plan.measures;
        // Uses the same comparison as OnMeasure, so at most one entry can match. With --measure
        // final:X,mean:X a --plot-measure of mean:X gives index 1.
        const auto found = std::find_if(measures.begin(), measures.end(), [&](const Measure& m) {
            return m.kind == plotMeasure_->kind &&
                   m.variable.member == plotMeasure_->variable.member;
        });
        if (found == measures.end()) {
            return Refused("--plot-measure " + MeasureName(*plotMeasure_) +
                           " is not among the measures of --measure");
        }
        result_.settings.plotMeasure = static_cast<std::size_t>(found - measures.begin());
    }
    // The chart looks results up by their run number in the whole sweep, and a shard would hold
    // only some of them.
    if (settings.shards > 1) {
        return Refused("--plot draws the whole sweep, but --shard runs only part of it");
    }
    const std::string drawn = plotMeasure_ ? "the measure of --plot-measure" : "the first measure";
    // Tested before the general limit, so that a heat map over one or three parameters gets the
    // message that fits it. One parameter would pass the test below.
    if (settings.heatMap && varied != 2) {
        return Refused("--plot-heatmap draws " + drawn +
                       " over two varied parameters, but "
                       "the sweep varies " +
                       std::to_string(varied));
    }
    if (varied < 1 || varied > 2) {
        return Refused("--plot draws " + drawn +
                       " against one varied parameter, with a "
                       "line for each value of a second, but the sweep varies " +
                       std::to_string(varied));
    }
    return {};
}

// Compares the places the sweep reads and writes pair by pair, before anything is opened. An empty
// path means that the option was not given, and it is skipped.
Status SweepParser::CheckFiles() const {
    const SweepSettings& settings = result_.settings;
    if (settings.seriesPath.empty() && !seriesShaped_.empty()) {
        // Only the first such option is named, even when both --every and --vars were given.
        return Refused(seriesShaped_.front() +
                       " chooses what --series writes: name its folder with --series");
    }
    if (!settings.seriesPath.empty()) {
        // This counts the whole sweep, so --shard does not raise the limit.
        const std::int64_t runs = RunCount(settings.plan.parameters);
        if (runs > kMostSeriesRuns) {
            return Refused("--series writes a file for each run, but the sweep has " +
                           std::to_string(runs) + " runs; at most " +
                           std::to_string(kMostSeriesRuns));
        }
        // The pairs point at the paths instead of copying them. The scenario is among them because
        // the folder takes its final place at the end of the sweep and must not collide with the
        // file it was set up from.
        for (const auto& [path, option] :
             {std::pair{&settings.outputPath, "--output"}, std::pair{&settings.plotPath, "--plot"},
              std::pair{&setup_.scenarioPath, "--scenario"}}) {
            if (!path->empty() && SameFile(*path, settings.seriesPath)) {
                return Refused(std::string(option) + " and --series name the same place " +
                               Quoted(*path));
            }
        }
    }
    // Both files are put in place when the sweep succeeds, so with one shared name only one of the
    // two results could remain.
    if (!settings.outputPath.empty() && !settings.plotPath.empty() &&
        SameFile(settings.outputPath, settings.plotPath)) {
        return Refused("--output and --plot name the same file " + Quoted(settings.outputPath));
    }
    // The scenario file is read before anything is written, but a sweep that replaced it with
    // its results would lose it.
    const std::string& scenarioPath = setup_.scenarioPath;
    if (scenarioPath.empty()) return {};
    for (const auto& [path, option] :
         {std::pair{&settings.outputPath, "--output"}, std::pair{&settings.plotPath, "--plot"}}) {
        if (!path->empty() && SameFile(*path, scenarioPath)) {
            return Refused(std::string(option) + " and --scenario name the same file " +
                           Quoted(*path));
        }
    }
    return {};
}

} // namespace

Result<SweepCommandLine> ParseSweepCommandLine(std::span<const std::string_view> arguments) {
    return SweepParser{}.Parse(arguments);
}

std::string SweepHelpText() {
    // The temporary parser lives until the end of the full expression, so the reference from
    // table() is valid while the text is built. Keeping that reference in a variable would leave
    // it dangling.
    return OptionHelp(SweepParser{}.table());
}

std::string SweepCompletionText() {
    return OptionCompletions(SweepParser{}.table());
}

} // namespace mirl
