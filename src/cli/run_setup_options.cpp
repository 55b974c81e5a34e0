/*
 * Turns the text of command line options into a RunSetup and reads the scenario file it names.
 * RunSetupRows ties each option to a handler, which checks its text and writes to the setup only
 * when all of it is good, and otherwise returns an error naming the option. What needs the file or
 * the run's length waits: ReadScenario reads the file and takes out the dropped changes, and
 * CheckChangeTicks follows once the tick count is known. Changes and drops are kept beside lists
 * of their echoes, matched by index.
 */
#include "run_setup_options.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "mirl/base/name_suggestion.hpp"
#include "mirl/base/option_values.hpp"
#include "mirl/base/text.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/control_text.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/variable_setting.hpp"

namespace mirl {

namespace {

Error Refused(std::string what) {
    return Error(std::move(what));
}

/// The control a NAME=TEXT option names, with its text checked.
Result<ControlId> ControlFor(std::string_view name, std::string_view text,
                             const std::string& echo) {
    const std::optional<ControlId> id = FindControl(name);
    if (!id) return Refused(UnknownName("control", name, ControlNames(), " in " + echo));
    if (const Status checked = CheckControlText(*id, text); !checked) {
        return Refused(checked.error().what + " in " + echo);
    }
    return *id;
}

/// A whole number of at least 1 into `field`, or the error naming `what` and `option`.
Status ReadCount(std::optional<std::int64_t>& field, std::string_view what, std::string_view option,
                 std::string_view value) {
    const std::optional<std::int64_t> count = ParseWhole(value);
    // Zero and negative counts are refused, and field is left as it was. It stays empty while the
    // option is not given, which tells that apart from a given count.
    if (!count || *count < 1) return Refused(WholeNumberExpected(what, option, value));
    field = *count;
    return {};
}

Status OnTicks(RunSetup& setup, std::string_view value) {
    return ReadCount(setup.options.run.ticks, "tick count", "ticks", value);
}

Status OnControl(RunSetup& setup, std::string_view value) {
    const std::string echo = Echo("control", value);
    // Only the first '=' separates, so the text may hold more: A=b=c is control A with text b=c.
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) return Refused("expected NAME=TEXT in " + echo);
    const std::string_view text = value.substr(equals + 1);
    const Result<ControlId> id = ControlFor(value.substr(0, equals), text, echo);
    if (!id) return id.error();
    // One slot per control: a repeated --control for the same name replaces the earlier text.
    setup.options.controls[Index(*id)] = std::string(text);
    return {};
}

Status OnChange(RunSetup& setup, std::string_view value) {
    const std::string echo = Echo("change", value);
    const std::size_t colon = value.find(':');
    // The '=' is looked for from the colon on: 12:NAME=5:6 has the colon at 2 and '=' at 7, hence
    // tick 12, the 7 - 2 - 1 = 4 characters NAME, and text 5:6. Without a colon the search start
    // does not matter, as the next test refuses the value.
    const std::size_t equals = value.find('=', colon == std::string_view::npos ? 0 : colon);
    if (colon == std::string_view::npos || equals == std::string_view::npos) {
        return Refused("expected TICK:NAME=TEXT in " + echo);
    }
    const std::string_view tickText = value.substr(0, colon);
    const std::string_view text = value.substr(equals + 1);
    const std::optional<std::int64_t> tick = ParseWhole(tickText);
    if (!tick) return Refused("invalid tick " + Quoted(tickText) + " in " + echo);
    const Result<ControlId> id =
        ControlFor(value.substr(colon + 1, equals - colon - 1), text, echo);
    if (!id) return id.error();
    // Unlike --control, each change is kept, repeats included. Change and echo are added together
    // and only after the checks, since CheckChangeTicks reads both lists by the same index.
    setup.options.changes.push_back({*tick, *id, std::string(text)});
    setup.changeEchoes.push_back(echo);
    return {};
}

Status OnSet(RunSetup& setup, std::string_view value) {
    const std::string echo = Echo("set", value);
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) return Refused("expected VAR=NUMBER in " + echo);
    const std::string_view name = value.substr(0, equals);
    const std::string_view number = value.substr(equals + 1);
    const std::optional<MarketVariable> variable = FindVariable(name);
    if (!variable) return Refused(UnknownName("variable", name, VariableNames(), " in " + echo));
    double parsed = 0;
    if (const NumberProblem problem = ParseNumber(number, parsed); problem != NumberProblem::None) {
        return Refused(NumberProblemText(problem, number) + " in " + echo);
    }
    if (const Status checked = CheckStartValue(*variable, parsed); !checked) {
        return Refused(checked.error().what + " in " + echo);
    }
    // Appended in the order given; a repeated variable adds a second entry and does not replace
    // the first.
    setup.options.start.push_back({variable->member, parsed});
    return {};
}

Status OnDropChange(RunSetup& setup, std::string_view value) {
    const std::string echo = Echo("drop-change", value);
    const std::size_t colon = value.find(':');
    const std::string_view ticks = value.substr(0, colon);
    const std::size_t dash = ticks.find('-');
    const std::optional<std::int64_t> from = ParseWhole(ticks.substr(0, dash));
    // A single tick is a range of one: 5 gives 5 to 5, and 5-9 gives 5 to 9.
    const std::optional<std::int64_t> to =
        dash == std::string_view::npos ? from : ParseWhole(ticks.substr(dash + 1));
    // The two presence tests come first, as the comparisons read the values. 9-5 is refused
    // because TO is below FROM, 0-4 because ticks start at 1.
    if (!from || !to || *from < 1 || *to < *from) {
        return Refused("invalid ticks " + Quoted(ticks) + " in " + echo +
                       ": expected T or FROM-TO, ticks from 1 on, FROM at most TO");
    }
    ChangeSelection selection{*from, *to, std::nullopt};
    // Without a colon the control stays nullopt, so none is singled out. A colon makes the name
    // compulsory, and FindControl has to know it.
    if (colon != std::string_view::npos) {
        const std::string_view name = value.substr(colon + 1);
        selection.control = FindControl(name);
        if (!selection.control)
            return Refused(UnknownName("control", name, ControlNames(), " in " + echo));
    }
    setup.drops.push_back(selection);
    setup.dropEchoes.push_back(echo);
    return {};
}

Status OnScenario(RunSetup& setup, std::string_view value) {
    // ReadScenario takes an empty path to mean that no file was named, so an empty name has to be
    // stopped here.
    if (value.empty()) return Refused("empty file name in --scenario");
    setup.scenarioPath = std::string(value);
    return {};
}

} // namespace

Result<std::vector<MarketVariable>> ChosenVariables(std::string_view value,
                                                    std::string_view option) {
    const std::string echo = Echo(option, value);
    std::vector<MarketVariable> variables;
    for (const std::string_view name : SplitList(value)) {
        if (name.empty()) return Refused("empty variable name in " + echo);
        const std::optional<MarketVariable> variable = FindVariable(name);
        if (!variable) {
            return Refused(UnknownName("variable", name, VariableNames(), " in " + echo));
        }
        // Searches the names taken so far, so a repeated name is an error and not dropped
        // silently. The result keeps the order of the list.
        const bool listed = std::any_of(variables.begin(), variables.end(),
                                        [&](const MarketVariable& v) { return v.name == name; });
        if (listed) return Refused("variable " + Quoted(name) + " listed twice in " + echo);
        variables.push_back(*variable);
    }
    return variables;
}

Status FileName(std::string& path, std::string_view option, std::string_view value) {
    if (value.empty()) return Refused("empty file name in --" + std::string(option));
    path = std::string(value);
    return {};
}

Status ReadEvery(RunSetup& setup, std::string_view value) {
    return ReadCount(setup.options.run.every, "interval", "every", value);
}

Status ReadVars(RunSetup& setup, std::string_view value) {
    Result<std::vector<MarketVariable>> chosen = ChosenVariables(value, "vars");
    if (!chosen) return chosen.error();
    setup.options.run.vars = std::move(chosen).value();
    return {};
}

Result<Scenario> RunSetup::ReadScenario() const {
    if (scenarioPath.empty()) {
        // Drops without a file have nothing to work on; the first one is quoted.
        if (!drops.empty()) {
            return Refused(dropEchoes.front() +
                           ": it takes changes out of a scenario file; name one with --scenario");
        }
        return Scenario{};
    }
    Result<Scenario> file = ReadScenarioFile(scenarioPath);
    if (!file) return file;
    // Works on the scenario just read, so the setup stays unchanged and a later call reads the
    // file afresh.
    if (Status dropped = DropChanges(*file, scenarioPath); !dropped) return dropped.error();
    return file;
}

Status RunSetup::DropChanges(Scenario& file, const std::string& path) const {
    for (std::size_t i = 0; i < drops.size(); ++i) {
        // The mirl:: is needed, as the member of the same name hides the free function. Selections
        // are applied in turn, each to what the ones before it left, so on an error the earlier
        // ones have already been applied to file; ReadScenario then returns the error and not the
        // scenario.
        if (mirl::DropChanges(file, drops[i]) == 0) {
            return Refused(dropEchoes[i] + ": " + Quoted(path) + " has no such change");
        }
    }
    return {};
}

Status RunSetup::CheckChangeTicks(std::int64_t last) const {
    // Relies on changes and changeEchoes having the same length: code that adds to options.changes
    // has to add an echo too. The first bad tick ends the check.
    for (std::size_t i = 0; i < options.changes.size(); ++i) {
        if (const Status checked = CheckChangeTick(options.changes[i].tick, last); !checked) {
            return Refused(checked.error().what + " in " + changeEchoes[i]);
        }
    }
    return {};
}

std::vector<OptionRow> RunSetupRows(RunSetup& setup) {
    // The handlers hold setup by reference, so it has to outlive the rows, and a copy of it is not
    // what they fill. The handler itself is a plain function pointer, kept by value.
    const auto bound = [&setup](Status (*handle)(RunSetup&, std::string_view)) {
        return [&setup, handle](std::string_view value) { return handle(setup, value); };
    };
    // --every and --vars have no row here, though they fill the same setup; ReadEvery and ReadVars
    // serve a table that offers them.
    return {
        {"scenario", "FILE",
         "run what the scenario file FILE describes: a TOML file of control texts, start values, "
         "changes and the run's length and rows (see the README and examples/).  The options "
         "below add to it: --control and --set override the file's entry of the same name, "
         "--change merges by tick (the file's changes first at one tick), --ticks, --every and "
         "--vars override its [run].  A recording (a file with [end]) runs to the end it "
         "recorded unless --ticks or [run] says otherwise; its changes made after the last tick "
         "apply after the last row is printed.  A bad file is reported as FILE:LINE:COLUMN: "
         "what is wrong.",
         bound(OnScenario), "file"},
        {"ticks", "N", "run N ticks (default 1000; N >= 1)", bound(OnTicks)},
        {"control", "NAME=TEXT",
         "the text control NAME holds at start; it is read by the value rule, so a text that is "
         "no whole number reads as the control's minimum and a number is not limited to the "
         "range.  Sw and SEp are not read at start: their text must read as their default or as "
         "the w or Ep the start sets (--set), else it is refused.  SgainRm is not divided by 100 "
         "at start.  May be repeated.",
         bound(OnControl), "control="},
        {"change", "T:NAME=TEXT",
         "just before tick T (1..N) runs, control NAME's text becomes TEXT and its change handler "
         "runs, as when the user types TEXT (SgainRm stores the value divided by 100).  The "
         "handler runs even when TEXT equals the current text.  May be repeated; changes at one "
         "tick apply in the order given.",
         bound(OnChange), "tick:control="},
        {"set", "VAR=NUMBER",
         "set model variable VAR to NUMBER after the start values and before the first tick.  "
         "NUMBER is a decimal or exponent number (1e-3); infinities, NaN and numbers outside the "
         "range of a double are refused, and so are P and dt at 0 or below (the model divides by "
         "them).  May be repeated.",
         bound(OnSet), "variable="},
        {"drop-change", "T[-T2][:NAME]",
         "take out of the scenario file the changes it makes just before tick T (or ticks T to "
         "T2), only those of control NAME when it is given; a recording then runs on without "
         "its [end], for as long as it lasted.  Changes of --change stay.  May be repeated; one "
         "that finds no change in the file is an error.",
         bound(OnDropChange), "tick:control"},
    };
}

} // namespace mirl
