#include "mirl/cli/sweep_command_line.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "long_options.hpp"
#include "mirl/base/file_replacement.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/plot_output.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/sweep/decimal_range.hpp"
#include "mirl/sweep/sweep_limits.hpp"
#include "option_text.hpp"
#include "run_setup_options.hpp"

namespace mirl {

namespace {

constexpr int kMostJobs = 1024;

/// The values of a list V1,V2,...: numbers, none twice.
std::vector<double> ListValues(std::string_view list, const std::string& echo) {
    std::vector<double> values;
    std::string_view rest = list;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        if (item.empty()) throw CliError("empty value in " + echo);
        double value = 0;
        if (const NumberProblem problem = ParseNumber(item, value);
            problem != NumberProblem::None) {
            throw CliError(NumberProblemText(problem, item) + " in " + echo);
        }
        if (std::find(values.begin(), values.end(), value) != values.end()) {
            throw CliError("value " + Quoted(item) + " listed twice in " + echo);
        }
        values.push_back(value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return values;
}

class SweepParser : RunSetupOptions {
public:
    SweepCommandLine Parse(std::span<const std::string_view> arguments);

private:
    using Handler = void (SweepParser::*)(std::string_view value);
    struct Option {
        std::string_view name;
        bool takesValue;
        Handler handler;
    };

    static const std::array<Option, 15> kOptions;

    void OnVary(std::string_view value);
    void OnMeasure(std::string_view value);
    void OnWindow(std::string_view value);
    void OnJobs(std::string_view value);
    void OnShard(std::string_view value);
    void OnOutput(std::string_view value);
    void OnPlot(std::string_view value);
    void OnPlotHeatmap(std::string_view value);
    void OnHelp(std::string_view value);
    void OnVersion(std::string_view value);

    /// Checks the options against each other, reads the scenario file and puts the plan
    /// together.
    void CheckWhole();
    void CheckPlot() const;
    void CheckFiles() const;

    SweepCommandLine result_;
    std::optional<int> jobs_;
};

// clang-format off
const std::array<SweepParser::Option, 15> SweepParser::kOptions{{
    {"vary",         true,  &SweepParser::OnVary},
    {"measure",      true,  &SweepParser::OnMeasure},
    {"window",       true,  &SweepParser::OnWindow},
    {"ticks",        true,  &SweepParser::OnTicks},
    {"control",      true,  &SweepParser::OnControl},
    {"change",       true,  &SweepParser::OnChange},
    {"set",          true,  &SweepParser::OnSet},
    {"scenario",     true,  &SweepParser::OnScenario},
    {"jobs",         true,  &SweepParser::OnJobs},
    {"shard",        true,  &SweepParser::OnShard},
    {"output",       true,  &SweepParser::OnOutput},
    {"plot",         true,  &SweepParser::OnPlot},
    {"plot-heatmap", false, &SweepParser::OnPlotHeatmap},
    {"help",         false, &SweepParser::OnHelp},
    {"version",      false, &SweepParser::OnVersion},
}};
// clang-format on

SweepCommandLine SweepParser::Parse(std::span<const std::string_view> arguments) {
    ReadLongOptions(arguments, std::span<const Option>(kOptions),
                    [this](const Option& option, std::string_view value) {
                        (this->*option.handler)(value);
                        return result_.action == CommandAction::Run;
                    });
    if (result_.action == CommandAction::Run) CheckWhole();
    return std::move(result_);
}

void SweepParser::OnVary(std::string_view value) {
    const std::string echo = Echo("vary", value);
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) {
        throw CliError("expected NAME=FROM:TO:STEP or NAME=V1,V2,... in " + echo);
    }
    const std::string_view name = value.substr(0, equals);
    const std::string_view rangeText = value.substr(equals + 1);

    Result<SweepParameter> named = ParameterNamed(name);
    if (!named) throw CliError(named.error().what + " in " + echo);
    SweepParameter parameter = std::move(named).value();
    for (const SweepParameter& other : result_.settings.plan.parameters) {
        if (other.name == name) throw CliError(Quoted(name) + " varied twice in " + echo);
    }

    if (rangeText.find(':') != std::string_view::npos) {
        const std::size_t first = rangeText.find(':');
        const std::size_t second = rangeText.find(':', first + 1);
        if (second == std::string_view::npos ||
            rangeText.find(':', second + 1) != std::string_view::npos) {
            throw CliError("expected FROM:TO:STEP in " + echo);
        }
        auto range =
            RangeValues(rangeText.substr(0, first), rangeText.substr(first + 1, second - first - 1),
                        rangeText.substr(second + 1), kMostRuns);
        if (const std::string* error = std::get_if<std::string>(&range)) {
            throw CliError(*error + " in " + echo);
        }
        parameter.values = std::move(std::get<std::vector<double>>(range));
    } else {
        parameter.values = ListValues(rangeText, echo);
    }

    if (const Status values = CheckParameterValues(parameter); !values) {
        throw CliError(values.error().what + " in " + echo);
    }
    result_.settings.plan.parameters.push_back(std::move(parameter));
}

void SweepParser::OnMeasure(std::string_view value) {
    const std::string echo = Echo("measure", value);
    std::vector<Measure>& measures = result_.settings.plan.measures;
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        if (item.empty()) throw CliError("empty measure in " + echo);
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) throw CliError("expected KIND:VAR in " + echo);
        const std::string_view kindName = item.substr(0, colon);
        const std::string_view variableName = item.substr(colon + 1);
        const std::optional<MeasureKind> kind = FindMeasureKind(kindName);
        if (!kind) {
            throw CliError("unknown measure " + Quoted(kindName) +
                           " (final, mean, min, max, amplitude or settle) in " + echo);
        }
        const std::optional<MarketVariable> variable = FindVariable(variableName);
        if (!variable) {
            throw CliError("unknown variable " + Quoted(variableName) + " in " + echo);
        }
        const Measure measure{*kind, *variable};
        const bool listed = std::any_of(measures.begin(), measures.end(), [&](const Measure& m) {
            return m.kind == measure.kind && m.variable.member == measure.variable.member;
        });
        if (listed) throw CliError("measure " + Quoted(item) + " listed twice in " + echo);
        measures.push_back(measure);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

void SweepParser::OnWindow(std::string_view value) {
    double days = 0;
    const NumberProblem problem = ParseNumber(value, days);
    if (problem != NumberProblem::None || !(days > 0)) {
        throw CliError("invalid window " + Quoted(value) + " in " + Echo("window", value) +
                       ": expected a number of days above 0");
    }
    result_.settings.plan.windowDays = days;
}

void SweepParser::OnJobs(std::string_view value) {
    const std::optional<std::int64_t> jobs = ParseWhole(value);
    if (!jobs || *jobs < 1 || *jobs > kMostJobs) {
        throw CliError("invalid job count " + Quoted(value) + " in " + Echo("jobs", value) +
                       ": expected a whole number from 1 to " + std::to_string(kMostJobs));
    }
    jobs_ = static_cast<int>(*jobs);
}

void SweepParser::OnShard(std::string_view value) {
    const std::size_t slash = value.find('/');
    const std::optional<std::int64_t> shard =
        slash == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(0, slash));
    const std::optional<std::int64_t> shards =
        slash == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(slash + 1));
    if (!shard || !shards || *shard < 1 || *shard > *shards || *shards > kMostRuns) {
        throw CliError(
            "invalid shard " + Quoted(value) + " in " + Echo("shard", value) +
            ": expected K/N, whole numbers with 1 <= K <= N <= " + std::to_string(kMostRuns));
    }
    result_.settings.shard = *shard;
    result_.settings.shards = *shards;
}

void SweepParser::OnOutput(std::string_view value) {
    if (value.empty()) throw CliError("empty file name in --output");
    result_.settings.outputPath = std::string(value);
}

void SweepParser::OnPlot(std::string_view value) {
    if (value.empty()) throw CliError("empty file name in --plot");
    if (!PlotFormatOf(value)) {
        throw CliError("invalid picture name " + Quoted(value) + " in " + Echo("plot", value) +
                       ": expected a name ending in .svg or .png");
    }
    result_.settings.plotPath = std::string(value);
}

void SweepParser::OnPlotHeatmap(std::string_view) {
    result_.settings.heatMap = true;
}

void SweepParser::OnHelp(std::string_view) {
    result_.action = CommandAction::ShowHelp;
}

void SweepParser::OnVersion(std::string_view) {
    result_.action = CommandAction::ShowVersion;
}

void SweepParser::CheckWhole() {
    SweepSettings& settings = result_.settings;
    SweepPlan& plan = settings.plan;
    if (plan.measures.empty()) {
        throw CliError("nothing to measure: name at least one KIND:VAR with --measure", true);
    }
    if (const Status count = CheckRunCount(plan.parameters); !count) {
        throw CliError(count.error().what);
    }
    CheckPlot();
    CheckFiles();

    const Scenario file = ReadScenario();
    const Result<Scenario> merged = MergeScenarios(file, options_);
    if (!merged) throw CliError(merged.error().Text());
    plan.base = MergedRunOf(*merged);
    CheckChangeTicks(plan.base.ticks);
    if (plan.base.ticks < 1) {
        throw CliError("the runs of a sweep need at least one tick: give --ticks");
    }
    settings.runs = ShardRange(RunCount(plan.parameters), settings.shard, settings.shards);
    settings.jobs =
        jobs_.value_or(std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    if (const Status memory = CheckSweepMemory(plan, settings.runs, settings.jobs); !memory) {
        throw CliError(memory.error().what);
    }
}

void SweepParser::CheckPlot() const {
    const SweepSettings& settings = result_.settings;
    const std::size_t varied = settings.plan.parameters.size();
    if (settings.plotPath.empty()) {
        if (settings.heatMap)
            throw CliError("--plot-heatmap draws the chart of --plot: name its file");
        return;
    }
    if (settings.shards > 1) {
        throw CliError("--plot draws the whole sweep, but --shard runs only part of it");
    }
    if (settings.heatMap && varied != 2) {
        throw CliError("--plot-heatmap draws the first measure over two varied parameters, but "
                       "the sweep varies " +
                       std::to_string(varied));
    }
    if (varied < 1 || varied > 2) {
        throw CliError("--plot draws the first measure against one varied parameter, with a line "
                       "for each value of a second, but the sweep varies " +
                       std::to_string(varied));
    }
}

void SweepParser::CheckFiles() const {
    const SweepSettings& settings = result_.settings;
    if (!settings.outputPath.empty() && !settings.plotPath.empty() &&
        SameFile(settings.outputPath, settings.plotPath)) {
        throw CliError("--output and --plot name the same file " + Quoted(settings.outputPath));
    }
    // The scenario file is read before anything is written, but a sweep that replaced it with
    // its results would lose it.
    if (scenarioPath_.empty()) return;
    for (const auto& [path, option] :
         {std::pair{&settings.outputPath, "--output"}, std::pair{&settings.plotPath, "--plot"}}) {
        if (!path->empty() && SameFile(*path, scenarioPath_)) {
            throw CliError(std::string(option) + " and --scenario name the same file " +
                           Quoted(*path));
        }
    }
}

} // namespace

SweepCommandLine ParseSweepCommandLine(std::span<const std::string_view> arguments) {
    return SweepParser{}.Parse(arguments);
}

std::string SweepHelpText() {
    return R"(Usage: mirl-sim sweep --vary NAME=RANGE... --measure KIND:VAR,... [OPTION]...
Run the market once for every combination of the varied parameters, on every
core, and write one CSV row per run: the varied values, then the measures.

What varies:
      --vary=NAME=FROM:TO:STEP
      --vary=NAME=V1,V2,...
                           NAME is a control (the text it holds at start) or a
                             model variable (its start value, as --set).
                             FROM:TO:STEP gives FROM, FROM+STEP, ... while
                             they do not pass TO, each worked out in decimal
                             as written and rounded once (0:1:0.1 gives 0.3,
                             not 0.30000000000000004, and ends on 1).  A
                             control takes whole numbers only.  With several
                             --vary every combination runs, the first varying
                             slowest.  At most 10000000 runs.
What is measured:
      --measure=KIND:VAR,...
                           what to measure of each run, each at most once;
                             may be repeated.  KIND is one of
                               final      VAR after the last tick
                               mean       its mean over the window
                               min, max   its least and greatest value there
                               amplitude  max - min
                               settle     the first day from which VAR stays
                                          within 1% of its final value to the
                                          end; empty when it does not stay so
                                          over the whole window at least.
                                          It keeps 16 bytes a tick of VAR
                                          in each run under way: ticks x
                                          settle variables x runs at a
                                          time (--jobs) may be at most
                                          100000000 (1.6 GB)
      --window=D           the window: the last D days of each run, rounded to
                             whole ticks (default: the last tenth of the run)
The runs, as the plain runner reads these options (see mirl-sim --help):
      --scenario=FILE      start from a scenario file; --vary overrides the
                             file's or the options' entry of the same name
      --control=NAME=TEXT
      --set=VAR=NUMBER
      --change=T:NAME=TEXT
      --ticks=N            (default 1000)
How and where:
      --jobs=N             run N runs at a time (default: one per core)
      --shard=K/N          run only the K-th of N consecutive parts of the
                             runs.  Only shard 1 writes the header, so the
                             shards' outputs put together in order, as cat
                             does, are the whole sweep's, byte for byte
      --output=FILE        write the CSV to FILE instead of standard output;
                             FILE is replaced only when the sweep succeeds
      --plot=FILE.svg|FILE.png
                           also draw the first measure against the first
                             varied parameter, a line for each value of a
                             second one, 800x600, as SVG or PNG by the end of
                             FILE's name; a line of more points than pixel
                             columns is drawn through each column's least and
                             greatest value
      --plot-heatmap       draw a heat map of the first measure over the first
                             two varied parameters instead
      --help               display this help and exit
      --version            output version information and exit

The rows come in the order of the combinations whatever the number of jobs,
and every number is written in the shortest form that reads back as the same
double.  Every run is the run the plain runner makes with the same setup.
A row is kept only until it is written: the rows done and not yet written
take at most 16 MiB whatever the number of runs, and the threads wait for the
writer rather than run further ahead.  --plot keeps the first measure of
every run besides, 8 bytes a run (80 MB at 10000000 runs).
A progress bar with the time left is shown on standard error when it is a
terminal (and the CSV is not going to the same terminal).  Ctrl+C stops every
run at once and leaves no output file behind.

Exit status: 0 on success, 2 on any error (bad option, range or value, bad
scenario file, unwritable output), before any run starts where it can be told.
)";
}

} // namespace mirl
