/*
 * Turns the plain runner's arguments into a CommandLine and supplies its help, completion and
 * version texts. A Parser builds an option table whose handlers write straight into the parser's
 * own members, and ReadOptions fills those members while it walks the arguments. When the action
 * is to run, CheckWhole then tests the options together, reads the scenario file, merges the
 * options into it and fills the result. Problems travel back as Status or Result values. Help and
 * completion build a fresh Parser just for its table.
 */
#include "mirl/cli/command_line.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "mirl/base/file_replacement.hpp"
#include "mirl/base/name_suggestion.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/base/option_values.hpp"
#include "mirl/base/text.hpp"
#include "mirl/cli/guarded_command.hpp"
#include "mirl/cli/plot_output.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "name_list.hpp"
#include "plot_options.hpp"
#include "run_setup_options.hpp"

#ifndef MIRL_VERSION
// A definition from the build has to be a string literal, because VersionText joins it to its
// neighbours by literal concatenation.
#define MIRL_VERSION "unknown"
#endif

namespace mirl {

namespace {

Error Refused(std::string what) {
    return Error(std::move(what));
}

/// The plain runner's command line: the rows of the run's setup, shared with the sweep, then its
/// own.
class Parser {
public:
    Parser();
    // The handlers in table_ hold this and references to members, so the rows of a copy would go
    // on writing into the original parser.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    Result<CommandLine> Parse(std::span<const std::string_view> arguments);
    const OptionTable& table() const { return table_; }

private:
    Status OnSize(std::string_view value);

    /// Checks the options against each other, reads the scenario file and puts the two together.
    Status CheckWhole();
    /// Refuses options that the others make pointless or harmful.
    Status CheckCombinations() const;

    RunSetup setup_;
    PlotSetup plot_;
    // Filled by the handlers and then by CheckWhole. Parse moves it out, so one parser serves one
    // call of Parse.
    CommandLine result_;
    std::string saveScenarioPath_;
    // Records just the request. The end to compare with is looked up in CheckWhole, once the file
    // has been read.
    bool checkEnd_ = false;
    OptionTable table_;
};

Parser::Parser() {
    // The handlers below capture this by reference. It is bound to the member, not to a local
    // object, so the captures stay valid after the constructor returns.
    RunSettings& settings = result_.settings;
    // Wraps a member function as the callable a row expects. The inner lambda copies the member
    // pointer, since the argument it came from is gone when the options are read.
    const auto own = [this](Status (Parser::*handle)(std::string_view)) {
        return [this, handle](std::string_view value) { return (this->*handle)(value); };
    };
    std::vector<OptionRow> rows = RunSetupRows(setup_);
    std::vector<OptionRow> more{
        {"every", "K",
         "print the state after every K-th tick, and after the last; by default only after the "
         "last tick",
         [this](std::string_view value) { return ReadEvery(setup_, value); }},
        {"vars", "LIST",
         "print only these variables (comma-separated, each at most once), in this order",
         [this](std::string_view value) { return ReadVars(setup_, value); }, "variables"},
        {"output", "FILE",
         "write the CSV to FILE instead of standard output; FILE is replaced only when the run "
         "succeeds (as are the files of --png and --plot: all of them, or none)",
         [&settings](std::string_view value) {
             return FileName(settings.outputPath, "output", value);
         },
         "file"},
        {"png", "FILE",
         "after the last tick, draw the dashboard once over the backdrop, as the window's client "
         "area shows it, and save it as a PNG image in FILE",
         [&settings](std::string_view value) {
             return FileName(settings.picturePath, "png", value);
         },
         "file"},
        {"size", "WxH",
         "size in pixels of the --png client area and of the --plot picture (default 1024x768); "
         "H is also the client height recorded at start",
         own(&Parser::OnSize)},
        {"check-end",
         {},
         "with a --scenario file that has an [end]: after the run, compare every variable with "
         "the recorded end, bit for bit (so -0 and 0 differ).  One line on standard output says "
         "that all are identical (exit status 0) or names the first that differs, with both "
         "values (exit status 1).  The run must last the recorded number of ticks.  The CSV then "
         "goes only to an --output file, if one is given.",
         [this](std::string_view) -> Status {
             checkEnd_ = true;
             return {};
         }},
        {"save-scenario", "FILE",
         "write the scenario that --scenario and the options describe to FILE, as if the options "
         "had been written into the file, and run nothing.  The title and description stay; the "
         "[end] stays only while no --control, --set or --change is given and the run still "
         "lasts [end].ticks ticks.  FILE may be the --scenario file itself; it is replaced whole "
         "or not at all.",
         [this](std::string_view value) {
             return FileName(saveScenarioPath_, "save-scenario", value);
         },
         "file"},
    };
    rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
    std::vector<OptionRow> plotRows = PlotRows(plot_, PlotRowsFor::Run);
    // The search comes after the insertion above, which may move the rows and invalidate
    // iterators. The plot rows then go in front of size, which also governs their picture; were
    // there no such row, they would land at the end.
    const auto size = std::find_if(rows.begin(), rows.end(),
                                   [](const OptionRow& row) { return row.name == "size"; });
    rows.insert(size, std::make_move_iterator(plotRows.begin()),
                std::make_move_iterator(plotRows.end()));

    table_.usage = "Usage: mirl-sim [OPTION]...\n"
                   "  or:  mirl-sim sweep --vary NAME=RANGE... --measure KIND:VAR,... "
                   "[OPTION]...\n"
                   "  or:  mirl-sim compare FILE FILE... [OPTION]...\n";
    table_.description =
        "Run the Mirl market simulation without a window and print its state as CSV;\n"
        "or run it for every combination of varied parameters and print one row of\n"
        "measures per run (see mirl-sim sweep --help); or run several scenario files\n"
        "on the same ticks side by side and say where they part (see mirl-sim compare\n"
        "--help).\n"
        "\n"
        "The market starts as the window program starts it, with every control showing\n"
        "its default unless --control or a scenario file gives it a text, and advances\n"
        "one tick (0.001 day) at a time.\n"
        "\n";
    table_.sections.push_back({"Options:", std::move(rows)});
    table_.epilogue =
        "\n"
        "Output: a header line, then one line per printed tick:\n"
        "  tick,days,VAR...\n"
        "where tick counts from 1 and days is the simulated time.  By default VAR is\n"
        "every model variable in this order (days among them, so it appears again):\n" +
        NameList(VariableNames()) +
        "Every number is written in the shortest form that reads back as the same\n"
        "double.\n"
        "\n"
        "Controls (NAME), from the top of the window down:\n" +
        NameList(ControlNames()) +
        "\n"
        "A progress line is shown on standard error during long runs when it is a\n"
        "terminal (and the CSV is not going to the same terminal).\n"
        "\n"
        "Exit status: 0 on success, 1 when --check-end finds a difference, 2 on any\n"
        "error (bad option or value, bad scenario file, unwritable output); on an error\n"
        "nothing is printed on standard output and an existing output file is left as\n"
        "it was.\n";
    table_.commands.assign(CommandWords().begin(), CommandWords().end());
    table_.words = NameWords();
}

Result<CommandLine> Parser::Parse(std::span<const std::string_view> arguments) {
    // The handlers run inside this call, so when it returns successfully the members hold what the
    // options gave.
    const Result<OptionAction> action = ReadOptions(table_, arguments);
    if (!action) return action.error();
    result_.action = *action;
    // Other actions skip the checks of the whole, so asking for help is not refused because of an
    // option combination or an unreadable scenario file.
    if (*action == OptionAction::Run) {
        if (Status whole = CheckWhole(); !whole) return whole.error();
    }
    // A member is not moved implicitly on return, hence the explicit move.
    return std::move(result_);
}

Status Parser::CheckWhole() {
    RunSettings& chosen = result_.settings;
    // The plot choices are copied before CheckCombinations runs, because that method looks for the
    // plot path in the settings. Copied later, a clash between --plot and another output would go
    // unnoticed.
    chosen.plotPath = plot_.path;
    chosen.plotVariables = plot_.variables;
    chosen.plotView = plot_.view;
    if (Status shaped = plot_.Check(); !shaped) return shaped;
    if (Status combinations = CheckCombinations(); !combinations) return combinations;

    // The scenario as read is kept apart from the merged one below, because --check-end needs the
    // end that the file itself records.
    Result<Scenario> file = setup_.ReadScenario();
    if (!file) return file.error();
    Result<Scenario> read = MergeScenarios(*file, setup_.options);
    if (!read) return read.error();
    Scenario merged = std::move(read).value();
    RunSettings& settings = result_.settings;
    settings.run = MergedRunOf(merged);

    // The length after merging is the one that counts, both for the ticks of changes and for the
    // recorded end.
    const std::int64_t last = settings.run.ticks;
    if (Status ticks = setup_.CheckChangeTicks(last); !ticks) return ticks;

    if (checkEnd_) {
        const std::string& path = setup_.scenarioPath;
        if (!file->end) {
            return Refused("--check-end: " + Quoted(path) + " has no [end] to compare with");
        }
        // The states can be compared only after equally many ticks: with an end recorded after
        // 5000 ticks, a run of 6000 is refused here instead of being reported as different.
        if (file->end->ticks != last) {
            return Refused("--check-end: the run lasts " + std::to_string(last) +
                           " ticks, but the end recorded in " + Quoted(path) + " comes after " +
                           std::to_string(file->end->ticks));
        }
        settings.expectedEnd = file->end;
    }

    if (!saveScenarioPath_.empty()) {
        // Only a recording's end can say that a run has no ticks.
        if (merged.run.ticks == 0 && !merged.end) {
            return Refused("--save-scenario: a run of 0 ticks keeps its length only with the "
                           "[end] of its recording, which the options no longer match");
        }
        // Set after every check has passed. The merged scenario is moved away on the next line, so
        // whatever reads it, such as MergedRunOf, has to come earlier.
        result_.saveScenario = true;
        result_.scenario = std::move(merged);
        result_.scenarioOutputPath = saveScenarioPath_;
    }
    return {};
}

// Works on the option values alone, before the scenario file is read, so a pointless combination
// is reported even if that file could not be read.
Status Parser::CheckCombinations() const {
    const RunSettings& settings = result_.settings;
    if (!saveScenarioPath_.empty()) {
        // Pairs whether an option was given with its name. The first one given in this order is
        // reported: with both --png and --plot, the message names --png.
        for (const auto& [given, option] : {std::pair{!settings.outputPath.empty(), "--output"},
                                            std::pair{!settings.picturePath.empty(), "--png"},
                                            std::pair{!settings.plotPath.empty(), "--plot"},
                                            std::pair{checkEnd_, "--check-end"}}) {
            if (given) {
                return Refused(std::string("--save-scenario runs nothing, so ") + option +
                               " has nothing to do");
            }
        }
    }
    const std::string& scenarioPath = setup_.scenarioPath;
    if (checkEnd_ && scenarioPath.empty()) {
        return Refused("--check-end compares the run with the [end] of a scenario file: "
                       "name one with --scenario");
    }
    // Holds pointers to the paths in the settings, not copies. An option that was not given has an
    // empty path, which the loops below skip. The --save-scenario path is left out on purpose,
    // since that file may be the scenario file itself.
    const std::array<std::pair<const std::string*, const char*>, 3> outputs{{
        {&settings.outputPath, "--output"},
        {&settings.picturePath, "--png"},
        {&settings.plotPath, "--plot"},
    }};
    for (std::size_t a = 0; a < outputs.size(); ++a) {
        // Starting at a + 1 visits each pair once and never sets an output against itself: for
        // three outputs the pairs are 0-1, 0-2 and 1-2.
        for (std::size_t b = a + 1; b < outputs.size(); ++b) {
            const auto& [first, firstOption] = outputs[a];
            const auto& [second, secondOption] = outputs[b];
            // Both paths must be given, or two options left out would count as naming the same
            // file.
            if (!first->empty() && !second->empty() && SameFile(*first, *second)) {
                return Refused(std::string(firstOption) + " and " + secondOption +
                               " name the same file " + Quoted(*first));
            }
        }
    }
    // The scenario file is read before anything is written, but a run that replaced it with
    // one of its outputs would lose it.
    if (!scenarioPath.empty()) {
        for (const auto& [path, option] : outputs) {
            if (!path->empty() && SameFile(*path, scenarioPath)) {
                return Refused(std::string(option) + " and --scenario name the same file " +
                               Quoted(*path));
            }
        }
    }
    return {};
}

// Stores the size only once the whole value has been read, so a bad value leaves both fields as
// they were. For 800x600 the width becomes 800 and the height 600.
Status Parser::OnSize(std::string_view value) {
    const Result<PictureSize> size = ReadPictureSize(value);
    if (!size) return size.error();
    result_.settings.clientWidth = size->width;
    result_.settings.clientHeight = size->height;
    return {};
}

} // namespace

Result<CommandLine> ParseCommandLine(std::span<const std::string_view> arguments) {
    // The temporary parser lives until the end of this statement, long enough for Parse to move
    // the result out of it.
    return Parser{}.Parse(arguments);
}

std::string HelpText() {
    return OptionHelp(Parser{}.table());
}

std::string CompletionText() {
    return OptionCompletions(Parser{}.table());
}

std::string VersionText() {
    return "mirl-sim (Mirl) " MIRL_VERSION "\n";
}

} // namespace mirl
