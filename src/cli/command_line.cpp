#include "mirl/cli/command_line.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "long_options.hpp"
#include "mirl/base/file_replacement.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/plot_output.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/control_text.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "option_text.hpp"
#include "run_setup_options.hpp"

#ifndef MIRL_VERSION
#define MIRL_VERSION "unknown"
#endif

namespace mirl {

namespace {

constexpr int kMaxPictureSide = 16384;

/// The variables of a comma-separated list of names, each named once, for `option`.
std::vector<MarketVariable> ChosenVariables(std::string_view value, std::string_view option) {
    std::vector<MarketVariable> variables;
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name.empty()) throw CliError("empty variable name in " + Echo(option, value));
        const std::optional<MarketVariable> variable = FindVariable(name);
        if (!variable)
            throw CliError("unknown variable " + Quoted(name) + " in " + Echo(option, value));
        const bool listed = std::any_of(variables.begin(), variables.end(),
                                        [&](const MarketVariable& v) { return v.name == name; });
        if (listed)
            throw CliError("variable " + Quoted(name) + " listed twice in " + Echo(option, value));
        variables.push_back(*variable);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return variables;
}

/// The plain runner's options; those of the run's setup are read as the sweep reads them.
class Parser : RunSetupOptions {
public:
    CommandLine Parse(std::span<const std::string_view> arguments);

private:
    using Handler = void (Parser::*)(std::string_view value);
    struct Option {
        std::string_view name;
        bool takesValue;
        Handler handler;
    };

    static const std::array<Option, 16> kOptions;

    void OnEvery(std::string_view value);
    void OnVars(std::string_view value);
    void OnOutput(std::string_view value);
    void OnPng(std::string_view value);
    void OnSize(std::string_view value);
    void OnPlot(std::string_view value);
    void OnPlotVars(std::string_view value);
    void OnCheckEnd(std::string_view value);
    void OnSaveScenario(std::string_view value);
    void OnHelp(std::string_view value);
    void OnVersion(std::string_view value);

    /// Checks the options against each other, reads the scenario file and puts the two together.
    void CheckWhole();
    /// Refuses options that the others make pointless or harmful.
    void CheckCombinations() const;

    CommandLine result_;
    std::string saveScenarioPath_;
    bool checkEnd_ = false;
};

// clang-format off
const std::array<Parser::Option, 16> Parser::kOptions{{
    {"ticks",         true,  &Parser::OnTicks},
    {"control",       true,  &Parser::OnControl},
    {"change",        true,  &Parser::OnChange},
    {"set",           true,  &Parser::OnSet},
    {"every",         true,  &Parser::OnEvery},
    {"vars",          true,  &Parser::OnVars},
    {"output",        true,  &Parser::OnOutput},
    {"png",           true,  &Parser::OnPng},
    {"size",          true,  &Parser::OnSize},
    {"plot",          true,  &Parser::OnPlot},
    {"plot-vars",     true,  &Parser::OnPlotVars},
    {"scenario",      true,  &Parser::OnScenario},
    {"check-end",     false, &Parser::OnCheckEnd},
    {"save-scenario", true,  &Parser::OnSaveScenario},
    {"help",          false, &Parser::OnHelp},
    {"version",       false, &Parser::OnVersion},
}};
// clang-format on

CommandLine Parser::Parse(std::span<const std::string_view> arguments) {
    ReadLongOptions(arguments, std::span<const Option>(kOptions),
                    [this](const Option& option, std::string_view value) {
                        (this->*option.handler)(value);
                        return result_.action == CommandAction::Run;
                    });
    if (result_.action == CommandAction::Run) CheckWhole();
    return std::move(result_);
}

void Parser::CheckWhole() {
    CheckCombinations();

    const Scenario file = ReadScenario();
    Result<Scenario> read = MergeScenarios(file, options_);
    if (!read) throw CliError(read.error().Text());
    Scenario merged = std::move(read).value();
    RunSettings& settings = result_.settings;
    settings.run = MergedRunOf(merged);

    const std::int64_t last = settings.run.ticks;
    CheckChangeTicks(last);

    if (checkEnd_) {
        if (!file.end) {
            throw CliError("--check-end: " + Quoted(scenarioPath_) +
                           " has no [end] to compare with");
        }
        if (file.end->ticks != last) {
            throw CliError("--check-end: the run lasts " + std::to_string(last) +
                           " ticks, but the end recorded in " + Quoted(scenarioPath_) +
                           " comes after " + std::to_string(file.end->ticks));
        }
        settings.expectedEnd = file.end;
    }

    if (!saveScenarioPath_.empty()) {
        // Only a recording's end can say that a run has no ticks.
        if (merged.run.ticks == 0 && !merged.end) {
            throw CliError("--save-scenario: a run of 0 ticks keeps its length only with the [end] "
                           "of its recording, which the options no longer match");
        }
        result_.action = CommandAction::SaveScenario;
        result_.scenario = std::move(merged);
        result_.scenarioOutputPath = saveScenarioPath_;
    }
}

void Parser::CheckCombinations() const {
    const RunSettings& settings = result_.settings;
    if (!saveScenarioPath_.empty()) {
        for (const auto& [given, option] : {std::pair{!settings.outputPath.empty(), "--output"},
                                            std::pair{!settings.picturePath.empty(), "--png"},
                                            std::pair{!settings.plotPath.empty(), "--plot"},
                                            std::pair{checkEnd_, "--check-end"}}) {
            if (given) {
                throw CliError(std::string("--save-scenario runs nothing, so ") + option +
                               " has nothing to do");
            }
        }
    }
    if (checkEnd_ && scenarioPath_.empty()) {
        throw CliError("--check-end compares the run with the [end] of a scenario file: "
                       "name one with --scenario");
    }
    if (!settings.plotVariables.empty() && settings.plotPath.empty()) {
        throw CliError("--plot-vars chooses what --plot shows: name its file with --plot");
    }
    const std::array<std::pair<const std::string*, const char*>, 3> outputs{{
        {&settings.outputPath, "--output"},
        {&settings.picturePath, "--png"},
        {&settings.plotPath, "--plot"},
    }};
    for (std::size_t a = 0; a < outputs.size(); ++a) {
        for (std::size_t b = a + 1; b < outputs.size(); ++b) {
            const auto& [first, firstOption] = outputs[a];
            const auto& [second, secondOption] = outputs[b];
            if (!first->empty() && !second->empty() && SameFile(*first, *second)) {
                throw CliError(std::string(firstOption) + " and " + secondOption +
                               " name the same file " + Quoted(*first));
            }
        }
    }
    // The scenario file is read before anything is written, but a run that replaced it with
    // one of its outputs would lose it.
    if (!scenarioPath_.empty()) {
        for (const auto& [path, option] : outputs) {
            if (!path->empty() && SameFile(*path, scenarioPath_)) {
                throw CliError(std::string(option) + " and --scenario name the same file " +
                               Quoted(*path));
            }
        }
    }
}

void Parser::OnEvery(std::string_view value) {
    const std::optional<std::int64_t> every = ParseWhole(value);
    if (!every || *every < 1) throw CliError(WholeNumberExpected("interval", "every", value));
    options_.run.every = *every;
}

void Parser::OnVars(std::string_view value) {
    options_.run.vars = ChosenVariables(value, "vars");
}

void Parser::OnOutput(std::string_view value) {
    if (value.empty()) throw CliError("empty file name in --output");
    result_.settings.outputPath = std::string(value);
}

void Parser::OnPng(std::string_view value) {
    if (value.empty()) throw CliError("empty file name in --png");
    result_.settings.picturePath = std::string(value);
}

void Parser::OnSize(std::string_view value) {
    const std::size_t x = value.find('x');
    const std::optional<std::int64_t> width =
        x == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(0, x));
    const std::optional<std::int64_t> height =
        x == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(x + 1));
    const auto fits = [](std::optional<std::int64_t> side) {
        return side && *side >= 1 && *side <= kMaxPictureSide;
    };
    if (!fits(width) || !fits(height)) {
        throw CliError("invalid size " + Quoted(value) + " in " + Echo("size", value) +
                       ": expected WIDTHxHEIGHT, each from 1 to " +
                       std::to_string(kMaxPictureSide));
    }
    result_.settings.clientWidth = static_cast<int>(*width);
    result_.settings.clientHeight = static_cast<int>(*height);
}

void Parser::OnPlot(std::string_view value) {
    if (value.empty()) throw CliError("empty file name in --plot");
    if (!PlotFormatOf(value)) {
        throw CliError("invalid picture name " + Quoted(value) + " in " + Echo("plot", value) +
                       ": expected a name ending in .svg or .png");
    }
    result_.settings.plotPath = std::string(value);
}

void Parser::OnPlotVars(std::string_view value) {
    result_.settings.plotVariables = ChosenVariables(value, "plot-vars");
}

void Parser::OnCheckEnd(std::string_view) {
    checkEnd_ = true;
}

void Parser::OnSaveScenario(std::string_view value) {
    if (value.empty()) throw CliError("empty file name in --save-scenario");
    saveScenarioPath_ = std::string(value);
}

void Parser::OnHelp(std::string_view) {
    result_.action = CommandAction::ShowHelp;
}

void Parser::OnVersion(std::string_view) {
    result_.action = CommandAction::ShowVersion;
}

/// The names of a table's entries, comma-separated and wrapped to lines indented like the help's
/// descriptions.
template <typename Table> std::string NameList(const Table& table) {
    constexpr std::size_t kIndent = 2;
    constexpr std::size_t kWidth = 79;
    std::string text;
    std::size_t column = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::string word(table[i].name);
        if (i + 1 < table.size()) word += ',';
        if (column == 0) {
            text.append(kIndent, ' ');
            column = kIndent;
        } else if (column + 1 + word.size() > kWidth) {
            text += "\n";
            text.append(kIndent, ' ');
            column = kIndent;
        } else {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text + "\n";
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
    return Parser{}.Parse(arguments);
}

std::string HelpText() {
    return R"(Usage: mirl-sim [OPTION]...
  or:  mirl-sim sweep --vary NAME=RANGE... --measure KIND:VAR,... [OPTION]...
Run the Mirl market simulation without a window and print its state as CSV;
or run it for every combination of varied parameters and print one row of
measures per run (see mirl-sim sweep --help).

The market starts as the window program starts it, with every control showing
its default unless --control or a scenario file gives it a text, and advances
one tick (0.001 day) at a time.

Options:
      --scenario=FILE      run what the scenario file FILE describes: a TOML
                             file of control texts, start values, changes and
                             the run's length and rows (see the README and
                             examples/).  The options below add to it:
                             --control and --set override the file's entry of
                             the same name, --change merges by tick (the
                             file's changes first at one tick), --ticks,
                             --every and --vars override its [run].  A
                             recording (a file with [end]) runs to the end it
                             recorded unless --ticks or [run] says otherwise;
                             its changes made after the last tick apply after
                             the last row is printed.  A bad file is reported
                             as FILE:LINE:COLUMN: what is wrong.
      --ticks=N            run N ticks (default 1000; N >= 1)
      --control=NAME=TEXT  the text control NAME holds at start; it is read by
                             the value rule, so a text that is no whole number
                             reads as the control's minimum and a number is
                             not limited to the range.  Sw and SEp are not
                             read at start, and SgainRm is not divided by 100
                             at start.  May be repeated.
      --change=T:NAME=TEXT just before tick T (1..N) runs, control NAME's
                             text becomes TEXT and its change handler runs, as
                             when the user types TEXT (SgainRm stores the
                             value divided by 100).  The handler runs even when
                             TEXT equals the current text.  May be repeated;
                             changes at one tick apply in the order given.
      --set=VAR=NUMBER     set model variable VAR to NUMBER after the start
                             values and before the first tick.  NUMBER is a
                             decimal or exponent number (1e-3); infinities,
                             NaN and numbers outside the range of a double are
                             refused, and so are P and dt at 0 or below (the
                             model divides by them).  May be repeated.
      --every=K            print the state after every K-th tick, and after
                             the last; by default only after the last tick
      --vars=LIST          print only these variables (comma-separated, each
                             at most once), in this order
      --output=FILE        write the CSV to FILE instead of standard output;
                             FILE is replaced only when the run succeeds (as
                             are the files of --png and --plot: all of them,
                             or none)
      --png=FILE           after the last tick, draw the dashboard once over
                             the backdrop, as the window's client area shows
                             it, and save it as a PNG image in FILE
      --plot=FILE          draw a trend chart of the whole run, sampled at
                             every tick whatever --every says, and save it in
                             FILE: an SVG picture if its name ends in .svg, a
                             PNG image if it ends in .png (in any case).  By
                             default it shows the twelve gauged variables in
                             three panels, one per sector as on the dashboard,
                             each with its reference dashed where it has one.
                             Each change (--change, or a scenario file's) is
                             marked on the time axis on the day it is made,
                             labelled with the control's name; changes at one
                             tick share a marker.  Long runs are reduced as
                             they go to the least, greatest, first and last
                             value of each pixel column, so no spike is lost
                             and the memory does not grow with the ticks
      --plot-vars=LIST     the variables --plot shows (comma-separated, each
                             at most once): each in a strip of its own, in the
                             panel of its sector (plant, wage-income consumer,
                             capital-income consumer, then the clock for dt
                             and days), in the order given within it
      --size=WxH           size in pixels of the --png client area and of the
                             --plot picture (default 1024x768); H is also the
                             client height recorded at start
      --check-end          with a --scenario file that has an [end]: after the
                             run, compare every variable with the recorded end,
                             bit for bit (so -0 and 0 differ).  One line on
                             standard output says that all are identical (exit
                             status 0) or names the first that differs, with
                             both values (exit status 1).  The run must last
                             the recorded number of ticks.  The CSV then goes
                             only to an --output file, if one is given.
      --save-scenario=FILE write the scenario that --scenario and the options
                             describe to FILE, as if the options had been
                             written into the file, and run nothing.  The
                             title and description stay; the [end] stays only
                             while no --control, --set or --change is given
                             and the run still lasts [end].ticks ticks.  FILE
                             may be the --scenario file itself; it is replaced
                             whole or not at all.
      --help               display this help and exit
      --version            output version information and exit

Output: a header line, then one line per printed tick:
  tick,days,VAR...
where tick counts from 1 and days is the simulated time.  By default VAR is
every model variable in this order (days among them, so it appears again):
)" + NameList(kMarketVariables) +
           R"(Every number is written in the shortest form that reads back as the same
double.

Controls (NAME), from the top of the window down:
)" + NameList(kControls) +
           R"(
A progress line is shown on standard error during long runs when it is a
terminal (and the CSV is not going to the same terminal).

Exit status: 0 on success, 1 when --check-end finds a difference, 2 on any
error (bad option or value, bad scenario file, unwritable output); on an error
nothing is printed on standard output and an existing output file is left as
it was.
)";
}

std::string VersionText() {
    return "mirl-sim (Mirl) " MIRL_VERSION "\n";
}

} // namespace mirl
