#include "mirl/cli/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "mirl/cli/atomic_file.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/control_text.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/variable_setting.hpp"

#ifndef MIRL_VERSION
#define MIRL_VERSION "unknown"
#endif

namespace mirl {

namespace {

constexpr int kMaxPictureSide = 16384;
constexpr std::size_t kLongestEcho = 60;

/// A text as it appears in a message: cut after kLongestEcho characters, never inside one.
std::string Shortened(std::string_view text) {
    if (CharacterCount(text) <= kLongestEcho) return std::string(text);
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++end) {
        const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0U) != 0x80U;
        if (starts && characters++ == kLongestEcho) break;
    }
    return std::string(text.substr(0, end)) + "...";
}

/// The option with its argument, as the user gave it, for the end of an error message.
std::string Echo(std::string_view option, std::string_view value) {
    return "--" + std::string(option) + " " + Shortened(value);
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted += Shortened(text);
    quoted += '\'';
    return quoted;
}

std::optional<std::int64_t> ParseWhole(std::string_view text) {
    std::int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

enum class NumberProblem { None, Malformed, OutOfRange, NotFinite };

/// A decimal or exponent number, with an optional sign, and nothing after it.
NumberProblem ParseNumber(std::string_view text, double& value) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error == std::errc::invalid_argument || stop != end) {
        return NumberProblem::Malformed;
    }
    if (error == std::errc::result_out_of_range) return NumberProblem::OutOfRange;
    if (!std::isfinite(value)) return NumberProblem::NotFinite;
    return NumberProblem::None;
}

std::string WholeNumberExpected(std::string_view what, std::string_view option,
                                std::string_view value) {
    return "invalid " + std::string(what) + " " + Quoted(value) + " in " + Echo(option, value) +
           ": expected a whole number from 1 to " +
           std::to_string(std::numeric_limits<std::int64_t>::max());
}

/// Checks a control's text for the option `echo` gave it in.
void CheckControlText(ControlId id, std::string_view text, const std::string& echo) {
    if (std::optional<std::string> error = CheckControlText(id, text)) {
        throw CliError(*error + " in " + echo);
    }
}

class Parser {
public:
    CommandLine Parse(std::span<const std::string_view> arguments);

private:
    using Handler = void (Parser::*)(std::string_view value);
    struct Option {
        std::string_view name;
        bool takesValue;
        Handler handler;
    };

    static const std::array<Option, 14> kOptions;

    void OnTicks(std::string_view value);
    void OnControl(std::string_view value);
    void OnChange(std::string_view value);
    void OnSet(std::string_view value);
    void OnEvery(std::string_view value);
    void OnVars(std::string_view value);
    void OnOutput(std::string_view value);
    void OnPng(std::string_view value);
    void OnSize(std::string_view value);
    void OnScenario(std::string_view value);
    void OnCheckEnd(std::string_view value);
    void OnSaveScenario(std::string_view value);
    void OnHelp(std::string_view value);
    void OnVersion(std::string_view value);

    /// The option a name (or unambiguous prefix of one) stands for; throws a usage error.
    const Option& Lookup(std::string_view name, std::string_view argument);
    /// Checks the options against each other, reads the scenario file and puts the two together.
    void CheckWhole();
    /// Refuses options that the others make pointless or harmful.
    void CheckCombinations() const;

    CommandLine result_;
    /// What the options say of the run, in the form of a scenario, to merge with the file's.
    Scenario options_;
    /// Each change as given, for a message about its tick once the tick count is known.
    std::vector<std::string> changeEchoes_;
    std::string scenarioPath_;
    std::string saveScenarioPath_;
    bool checkEnd_ = false;
};

// clang-format off
const std::array<Parser::Option, 14> Parser::kOptions{{
    {"ticks",         true,  &Parser::OnTicks},
    {"control",       true,  &Parser::OnControl},
    {"change",        true,  &Parser::OnChange},
    {"set",           true,  &Parser::OnSet},
    {"every",         true,  &Parser::OnEvery},
    {"vars",          true,  &Parser::OnVars},
    {"output",        true,  &Parser::OnOutput},
    {"png",           true,  &Parser::OnPng},
    {"size",          true,  &Parser::OnSize},
    {"scenario",      true,  &Parser::OnScenario},
    {"check-end",     false, &Parser::OnCheckEnd},
    {"save-scenario", true,  &Parser::OnSaveScenario},
    {"help",          false, &Parser::OnHelp},
    {"version",       false, &Parser::OnVersion},
}};
// clang-format on

CommandLine Parser::Parse(std::span<const std::string_view> arguments) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            throw CliError("unexpected argument " + Quoted(argument), true);
        }
        if (argument[1] != '-') throw CliError("unrecognized option " + Quoted(argument), true);

        std::string_view name = argument.substr(2);
        std::optional<std::string_view> inlineValue;
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const Option& option = Lookup(name, argument);

        std::string_view value;
        if (option.takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                throw CliError("option '--" + std::string(option.name) + "' requires an argument",
                               true);
            }
        } else if (inlineValue) {
            throw CliError("option '--" + std::string(option.name) + "' doesn't allow an argument",
                           true);
        }
        (this->*option.handler)(value);
        if (result_.action != CommandAction::Run) return std::move(result_);
    }
    CheckWhole();
    return std::move(result_);
}

const Parser::Option& Parser::Lookup(std::string_view name, std::string_view argument) {
    std::vector<const Option*> candidates;
    for (const Option& option : kOptions) {
        if (option.name == name) return option;
        if (!name.empty() && option.name.starts_with(name)) candidates.push_back(&option);
    }
    if (candidates.size() == 1) return *candidates.front();
    if (candidates.empty()) throw CliError("unrecognized option " + Quoted(argument), true);
    std::string message = "option " + Quoted(argument) + " is ambiguous; possibilities:";
    for (const Option* option : candidates) {
        message += " '--" + std::string(option->name) + "'";
    }
    throw CliError(message, true);
}

void Parser::CheckWhole() {
    CheckCombinations();

    Scenario file;
    if (!scenarioPath_.empty()) {
        ScenarioOrError read = ReadScenarioFile(scenarioPath_);
        if (const ScenarioError* error = std::get_if<ScenarioError>(&read)) {
            throw CliError(FormatScenarioError(*error));
        }
        file = std::move(std::get<Scenario>(read));
    }
    Scenario merged = MergeScenarios(file, options_);
    RunSettings& settings = result_.settings;
    settings.run = RunOf(merged);

    // The file may give the run another length than the default, so the ticks of the changes
    // are checked only now.
    const std::int64_t last = settings.run.ticks;
    for (std::size_t i = 0; i < options_.changes.size(); ++i) {
        const std::int64_t tick = options_.changes[i].tick;
        if (tick < 1 || tick > last) {
            throw CliError("tick " + std::to_string(tick) + " outside " +
                           (last > 0 ? "1.." + std::to_string(last) : "a run of 0 ticks") + " in " +
                           changeEchoes_[i]);
        }
    }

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
    if (!settings.outputPath.empty() && !settings.picturePath.empty() &&
        SameTarget(settings.outputPath, settings.picturePath)) {
        throw CliError("--output and --png name the same file " + Quoted(settings.outputPath));
    }
    // The scenario file is read before anything is written, but a run that replaced it with
    // its CSV or picture would lose it.
    if (!scenarioPath_.empty()) {
        for (const auto& [path, option] : {std::pair{&settings.outputPath, "--output"},
                                           std::pair{&settings.picturePath, "--png"}}) {
            if (!path->empty() && SameTarget(*path, scenarioPath_)) {
                throw CliError(std::string(option) + " and --scenario name the same file " +
                               Quoted(*path));
            }
        }
    }
}

void Parser::OnTicks(std::string_view value) {
    const std::optional<std::int64_t> ticks = ParseWhole(value);
    if (!ticks || *ticks < 1) throw CliError(WholeNumberExpected("tick count", "ticks", value));
    options_.run.ticks = *ticks;
}

void Parser::OnControl(std::string_view value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) {
        throw CliError("expected NAME=TEXT in " + Echo("control", value));
    }
    const std::string_view name = value.substr(0, equals);
    const std::string_view text = value.substr(equals + 1);
    const std::optional<ControlId> id = FindControl(name);
    if (!id) throw CliError("unknown control " + Quoted(name) + " in " + Echo("control", value));
    CheckControlText(*id, text, Echo("control", value));
    options_.controls[Index(*id)] = std::string(text);
}

void Parser::OnChange(std::string_view value) {
    const std::size_t colon = value.find(':');
    const std::size_t equals = value.find('=', colon == std::string_view::npos ? 0 : colon);
    if (colon == std::string_view::npos || equals == std::string_view::npos) {
        throw CliError("expected TICK:NAME=TEXT in " + Echo("change", value));
    }
    const std::string_view tickText = value.substr(0, colon);
    const std::string_view name = value.substr(colon + 1, equals - colon - 1);
    const std::string_view text = value.substr(equals + 1);
    const std::optional<std::int64_t> tick = ParseWhole(tickText);
    if (!tick) throw CliError("invalid tick " + Quoted(tickText) + " in " + Echo("change", value));
    const std::optional<ControlId> id = FindControl(name);
    if (!id) throw CliError("unknown control " + Quoted(name) + " in " + Echo("change", value));
    CheckControlText(*id, text, Echo("change", value));
    options_.changes.push_back({*tick, *id, std::string(text)});
    changeEchoes_.push_back(Echo("change", value));
}

void Parser::OnSet(std::string_view value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos)
        throw CliError("expected VAR=NUMBER in " + Echo("set", value));
    const std::string_view name = value.substr(0, equals);
    const std::string_view number = value.substr(equals + 1);
    const std::optional<MarketVariable> variable = FindVariable(name);
    if (!variable) throw CliError("unknown variable " + Quoted(name) + " in " + Echo("set", value));
    double parsed = 0;
    switch (ParseNumber(number, parsed)) {
    case NumberProblem::None:
        break;
    case NumberProblem::Malformed:
        throw CliError("invalid number " + Quoted(number) + " in " + Echo("set", value));
    case NumberProblem::OutOfRange:
        throw CliError("number " + Quoted(number) + " out of the range of a double in " +
                       Echo("set", value));
    case NumberProblem::NotFinite:
        throw CliError("number " + Quoted(number) + " is not finite in " + Echo("set", value));
    }
    if (std::optional<std::string> error = CheckStartValue(*variable, parsed)) {
        throw CliError(*error + " in " + Echo("set", value));
    }
    options_.start.push_back({variable->member, parsed});
}

void Parser::OnEvery(std::string_view value) {
    const std::optional<std::int64_t> every = ParseWhole(value);
    if (!every || *every < 1) throw CliError(WholeNumberExpected("interval", "every", value));
    options_.run.every = *every;
}

void Parser::OnVars(std::string_view value) {
    std::vector<MarketVariable> columns;
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name.empty()) throw CliError("empty variable name in " + Echo("vars", value));
        const std::optional<MarketVariable> variable = FindVariable(name);
        if (!variable)
            throw CliError("unknown variable " + Quoted(name) + " in " + Echo("vars", value));
        const bool listed = std::any_of(columns.begin(), columns.end(),
                                        [&](const MarketVariable& c) { return c.name == name; });
        if (listed)
            throw CliError("variable " + Quoted(name) + " listed twice in " + Echo("vars", value));
        columns.push_back(*variable);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    options_.run.vars = std::move(columns);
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

void Parser::OnScenario(std::string_view value) {
    if (value.empty()) throw CliError("empty file name in --scenario");
    scenarioPath_ = std::string(value);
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

/// The names of all model variables, wrapped to lines indented like the help's descriptions.
std::string VariableList() {
    constexpr std::size_t kIndent = 2;
    constexpr std::size_t kWidth = 79;
    std::string text;
    std::size_t column = 0;
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        std::string word(kMarketVariables[i].name);
        if (i + 1 < kMarketVariables.size()) word += ',';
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
Run the Mirl market simulation without a window and print its state as CSV.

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
                             FILE is replaced only when the run succeeds
      --png=FILE           after the last tick, draw the dashboard once over
                             the backdrop, as the window's client area shows
                             it, and save it as a PNG image in FILE
      --size=WxH           client area size for --png, in pixels (default
                             1024x768); H is also the client height recorded
                             at start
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
)" + VariableList() +
           R"(Every number is written in the shortest form that reads back as the same
double.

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
