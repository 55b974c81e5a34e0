/*
 * Reads the arguments of the compare command and runs the comparison. Options meant for every run
 * collect in one shared setup, those written RUN/VALUE in a setup of that run's own, and the file
 * names in a list whose order numbers the runs from 1. Once all arguments are read, CheckWhole
 * checks them together, then reads each file and merges first the shared and then the run's own
 * options into it. RunCompareCommand either shows a text such as the help or hands the finished
 * settings to a CompareRunner.
 */
#include "mirl/cli/compare_command_line.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "mirl/base/file_replacement.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/base/option_values.hpp"
#include "mirl/base/process_signals.hpp"
#include "mirl/base/text.hpp"
#include "mirl/cli/compare_runner.hpp"
#include "mirl/cli/error_report.hpp"
#include "mirl/compare/run_names.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "name_list.hpp"
#include "plot_options.hpp"
#include "run_setup_options.hpp"

namespace mirl {

namespace {

Error Refused(std::string what) {
    return Error(std::move(what));
}

// The options of the run's setup that one run may have alone, by "RUN/" before their value.
constexpr std::array<std::string_view, 4> kPerRun{"control", "change", "set", "drop-change"};

/// The run a value names before a "/", and the value after it; no run when it names none. A
/// slash after the first "=" belongs to a control's text.
std::pair<std::optional<std::int64_t>, std::string_view> RunPrefix(std::string_view value) {
    // In 2/20001:Sw=250 the slash is at 1 and the equals sign at 10, so the run is 2 and the rest
    // 20001:Sw=250. In Sw=1/2 the slash comes later and the value stays whole. Without an equals
    // sign find gives npos, the largest position, so any slash then ends a run.
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos || slash > value.find('=')) return {std::nullopt, value};
    // A prefix that is not a whole number becomes run 0, which the caller refuses along with a
    // literal 0.
    return {ParseWhole(value.substr(0, slash)).value_or(0), value.substr(slash + 1)};
}

class CompareParser {
public:
    CompareParser();
    // The handlers hold this, and the rows in ownRows_ write into the setups in own_, so a copy
    // would still write into the original.
    CompareParser(const CompareParser&) = delete;
    CompareParser& operator=(const CompareParser&) = delete;

    Result<CompareCommandLine> Parse(std::span<const std::string_view> arguments);
    const OptionTable& table() const { return table_; }

private:
    /// The setup of run `run` alone (1 for the first file), made when first asked for.
    RunSetup& OwnSetup(std::int64_t run);
    Status OnSize(std::string_view value);
    Status CheckWhole();
    Status CheckFiles() const;

    RunSetup shared_;
    std::map<std::int64_t, RunSetup> own_; // by run; a map keeps each setup where it is
    // Has the same keys as own_. The rows of a run are bound to that run's setup, so both entries
    // are made together in OwnSetup.
    std::map<std::int64_t, std::vector<OptionRow>> ownRows_;
    PlotSetup plot_;
    std::vector<std::string> files_;
    CompareCommandLine result_;
    OptionTable table_;
};

RunSetup& CompareParser::OwnSetup(std::int64_t run) {
    // An existing setup is returned untouched, so several options for one run add up. The rows are
    // built just the first time, when made is true.
    auto [setup, made] = own_.try_emplace(run);
    if (made) ownRows_[run] = RunSetupRows(setup->second);
    return setup->second;
}

CompareParser::CompareParser() {
    const auto own = [this](Status (CompareParser::*handle)(std::string_view)) {
        return [this, handle](std::string_view value) { return (this->*handle)(value); };
    };
    std::vector<OptionRow> runRows;
    for (OptionRow& row : RunSetupRows(shared_)) {
        // The scenario files are positional arguments here, so this option has no place in the
        // table.
        if (row.name == "scenario") continue;
        // Rows not listed in kPerRun keep their handler, which writes to the shared setup and gets
        // its value unsplit.
        if (std::find(kPerRun.begin(), kPerRun.end(), row.name) != kPerRun.end()) {
            // "RUN/VALUE" goes to that run's own setup, read by the same row.
            row.handle = [this, name = row.name, shared = row.handle](std::string_view value) {
                const auto [run, rest] = RunPrefix(value);
                if (!run) return shared(value);
                // Covers 0 and prefixes that are not numbers. The message quotes the text before
                // the slash, since run would show 0 for either.
                if (*run < 1) {
                    return Status(Refused("invalid run " +
                                          Quoted(value.substr(0, value.find('/'))) + " in " +
                                          Echo(name, value) +
                                          ": expected 1 for the first file, "
                                          "2 for the second, ..."));
                }
                // A number above the count of files is accepted for now, because file names may
                // still follow this option; CheckWhole refuses it later. This call also has to
                // come before the lookup in ownRows_, which would otherwise find an empty list and
                // no row to call.
                RunSetup& setup = OwnSetup(*run);
                const auto ownRow =
                    std::find_if(ownRows_[*run].begin(), ownRows_[*run].end(),
                                 [&](const OptionRow& each) { return each.name == name; });
                Status taken = ownRow->handle(rest);
                // The messages show the option as it was given, its run included.
                const std::string given = Echo(name, rest);
                const auto whole = [&](std::string& text) {
                    // The run's own row saw the value without its prefix, so its text may echo
                    // 20001:Sw=250 where the user wrote 2/20001:Sw=250. The last occurrence is
                    // replaced; text without the echo stays as it is.
                    const std::size_t at = text.rfind(given);
                    if (at != std::string::npos) text.replace(at, given.size(), Echo(name, value));
                };
                if (!taken) {
                    Error error = taken.error();
                    whole(error.what);
                    return Status(std::move(error));
                }
                // Later checks quote these echoes, so they need the prefix too. Looking at the
                // last entry is enough, as earlier ones had their turn when their own option was
                // read.
                for (auto* echoes : {&setup.changeEchoes, &setup.dropEchoes}) {
                    if (!echoes->empty()) whole(echoes->back());
                }
                return taken;
            };
        }
        runRows.push_back(std::move(row));
    }

    std::vector<OptionRow> outputRows{
        {"every", "K",
         "print every run's state after every K-th tick, and after the last; by default after "
         "the first file's [run] every, else only after the last tick",
         [this](std::string_view value) { return ReadEvery(shared_, value); }},
        {"vars", "LIST",
         "print only these variables (comma-separated, each at most once), in this order; by "
         "default the first file's [run] vars, else all",
         [this](std::string_view value) { return ReadVars(shared_, value); }, "variables"},
        {"output", "FILE",
         "write the CSV to FILE instead of standard output; FILE is replaced only when the "
         "comparison succeeds (as is the file of --plot: both, or neither)",
         [this](std::string_view value) {
             return FileName(result_.settings.outputPath, "output", value);
         },
         "file"},
    };
    std::vector<OptionRow> plotRows = PlotRows(plot_, PlotRowsFor::Comparison);
    // This row follows the plot rows because in this command the size concerns the plot picture
    // alone.
    plotRows.push_back({"size", "WxH", "size in pixels of the --plot picture (default 1024x768)",
                        own(&CompareParser::OnSize)});
    outputRows.insert(outputRows.end(), std::make_move_iterator(plotRows.begin()),
                      std::make_move_iterator(plotRows.end()));

    table_.usage = "Usage: mirl-sim compare FILE FILE... [OPTION]...\n";
    table_.description =
        "Run two scenario files or recordings, or more, on the same ticks, as\n"
        "mirl-sim --scenario FILE runs each, and print their states side by side as\n"
        "CSV, a run column first.  On standard error one line for each pair of runs\n"
        "says where they first differ (the first tick after which any variable differs,\n"
        "bit for bit, its day, the variable and both values) or that they are identical.\n"
        "Runs of different lengths are compared over the shortest, and a note says so.\n"
        "\n"
        "The options of the runs' setup apply to every run; written RUN/VALUE, as\n"
        "--change 2/20001:Sw=250, one applies to run RUN alone (1 for the first file).\n"
        "\n";
    table_.sections.push_back(
        {"The runs, as mirl-sim reads these (RUN/ before a value: for run RUN alone):",
         std::move(runRows)});
    table_.sections.push_back({"What is printed and drawn:", std::move(outputRows)});
    table_.epilogue =
        "\n"
        "Output: a header line, then for every printed tick one line for each run, in\n"
        "the order of the files:\n"
        "  run,tick,days,VAR...\n"
        "where run is the file's title, or its name when it has none (a name that\n"
        "comes twice gets (2), (3)...), quoted as CSV quotes a field when it holds a\n"
        "comma or a quote; the rest is what mirl-sim prints for the run alone.\n"
        "\n"
        "Exit status: 0 once compared, whether the runs differ or not; 2 on any error\n"
        "(bad option or value, bad scenario file, unwritable output), before any run.\n";
    table_.positional = {"FILE",
                         [this](std::string_view argument) -> Status {
                             // Refusing empty names here means that files_ holds none, so
                             // CheckFiles tests just the output paths for being empty.
                             if (argument.empty()) return Refused("empty file name");
                             files_.emplace_back(argument);
                             return {};
                         },
                         "file:toml"};
    table_.words = NameWords();
}

Result<CompareCommandLine> CompareParser::Parse(std::span<const std::string_view> arguments) {
    const Result<OptionAction> action = ReadOptions(table_, arguments);
    if (!action) return action.error();
    result_.action = *action;
    // A request for help or completion needs no files, so it must not reach the check that demands
    // two of them.
    if (*action == OptionAction::Run) {
        if (Status whole = CheckWhole(); !whole) return whole.error();
    }
    return std::move(result_);
}

Status CompareParser::CheckWhole() {
    if (files_.size() < 2) {
        return Error::Usage(files_.empty() ? "compare needs two scenario files or more"
                                           : "compare needs a second scenario file");
    }
    // The map is sorted, so the lowest run number without a file is reported. With two files, an
    // option for 3/ gives "there is no run 3 (2 files)".
    for (const auto& [run, setup] : own_) {
        if (run > static_cast<std::int64_t>(files_.size())) {
            // Names a change if the run has one, else a dropped change. Other options leave no
            // echo to quote here and get the general wording.
            const std::string echo = !setup.changeEchoes.empty() ? setup.changeEchoes.front()
                                     : !setup.dropEchoes.empty() ? setup.dropEchoes.front()
                                                                 : "the options";
            return Refused("there is no run " + std::to_string(run) + " (" +
                           std::to_string(files_.size()) + " files) for " + echo);
        }
    }
    // The checks that need no file contents come first, so a clash of names is reported before any
    // scenario is read.
    if (Status shaped = plot_.Check(); !shaped) return shaped;
    if (Status files = CheckFiles(); !files) return files;

    CompareSettings& settings = result_.settings;
    std::vector<RunSource> sources;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        Result<Scenario> file = ReadScenarioFile(files_[i]);
        if (!file) return file.error();
        // Drops apply to the scenario as read from the file. They have to precede the merge, or
        // they would also meet the changes that the options add.
        if (Status dropped = shared_.DropChanges(*file, files_[i]); !dropped) return dropped;
        // Runs count from 1 and files_ from 0, so files_[1] takes the options written 2/.
        const auto own = own_.find(static_cast<std::int64_t>(i + 1));
        if (own != own_.end()) {
            if (Status dropped = own->second.DropChanges(*file, files_[i]); !dropped)
                return dropped;
        }
        Result<Scenario> merged = MergeScenarios(*file, shared_.options);
        // The run's own options are merged after the shared ones, on top of their result. The
        // first merge is tested before it is dereferenced, and the next line catches a failure of
        // either.
        if (merged && own != own_.end()) merged = MergeScenarios(*merged, own->second.options);
        if (!merged) return merged.error();
        MergedRun run = MergedRunOf(*merged);
        // Each run is checked against its own length, which may differ between files, so a shared
        // change has to fit every run, not just the longest.
        if (Status ticks = shared_.CheckChangeTicks(run.ticks); !ticks) return ticks;
        if (own != own_.end()) {
            if (Status ticks = own->second.CheckChangeTicks(run.ticks); !ticks) return ticks;
        }
        // Sources and runs grow in step, in the order of the files, so the names made from the
        // sources line up with the runs.
        sources.push_back({files_[i], merged->title});
        settings.runs.push_back(std::move(run));
    }
    settings.names = RunNames(sources);
    // At least two files were required above, so there is a first run. Its choices apply to the
    // whole output, as all runs share one table.
    settings.every = settings.runs.front().every;
    settings.columns = settings.runs.front().columns;
    settings.plotPath = plot_.path;
    settings.plotVariables = plot_.variables;
    settings.plotView = plot_.view;
    return {};
}

Status CompareParser::CheckFiles() const {
    const CompareSettings& settings = result_.settings;
    const std::array<std::pair<const std::string*, const char*>, 2> outputs{{
        {&settings.outputPath, "--output"},
        {&plot_.path, "--plot"},
    }};
    if (!settings.outputPath.empty() && !plot_.path.empty() &&
        SameFile(settings.outputPath, plot_.path)) {
        return Refused("--output and --plot name the same file " + Quoted(plot_.path));
    }
    // The files are read before anything is written, but a comparison that replaced one with
    // its output would lose it.
    for (const auto& [path, option] : outputs) {
        // Every output is held against every compared file, not just the first, since replacing
        // any of them would lose an input.
        for (const std::string& file : files_) {
            if (!path->empty() && SameFile(*path, file)) {
                return Refused(std::string(option) + " names the scenario file " + Quoted(file) +
                               " compared");
            }
        }
    }
    return {};
}

Status CompareParser::OnSize(std::string_view value) {
    const Result<PictureSize> size = ReadPictureSize(value);
    if (!size) return size.error();
    result_.settings.width = size->width;
    result_.settings.height = size->height;
    return {};
}

} // namespace

Result<CompareCommandLine> ParseCompareCommandLine(std::span<const std::string_view> arguments) {
    return CompareParser{}.Parse(arguments);
}

std::string CompareHelpText() {
    return OptionHelp(CompareParser{}.table());
}

std::string CompareCompletionText() {
    return OptionCompletions(CompareParser{}.table());
}

int RunCompareCommand(std::span<const std::string_view> arguments) {
    // A parse error leaves here as an exception, so nothing below runs with half-read settings.
    CompareCommandLine commandLine = ValueOrThrow(ParseCompareCommandLine(arguments));
    if (const auto text = TextInsteadOfRun(commandLine.action,
                                           {CompareHelpText, VersionText, CompareCompletionText})) {
        return ShowText(*text);
    }
    // Reached just when a comparison will run; showing a text returns before it.
    HandleEndingSignals();
    // The settings are moved into the runner, so commandLine must not be read for them afterwards.
    CompareRunner runner(std::move(commandLine.settings));
    return runner.Run();
}

} // namespace mirl
