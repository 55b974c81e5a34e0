/*
 * Turns the values of the run options into a scenario, `options_`, and throws a CliError that
 * echoes the option when one is wrong. Each handler splits its value, looks up the name and checks
 * the text or number before it stores anything. Two steps wait until the options are read:
 * ReadScenario loads the named file, and CheckChangeTicks tests the ticks of the changes against
 * the run's final length.
 */
#include "run_setup_options.hpp"

#include <optional>
#include <variant>

#include "mirl/cli/cli_error.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/control_text.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/variable_setting.hpp"
#include "option_text.hpp"

namespace mirl {

namespace {

/// Checks a control's text for the option `echo` gave it in.
void CheckControlText(ControlId id, std::string_view text, const std::string& echo) {
    // This is the overload with two arguments, not a recursion: it returns the error's text, which
    // gets the option added here.
    if (std::optional<std::string> error = CheckControlText(id, text)) {
        throw CliError(*error + " in " + echo);
    }
}

} // namespace

void RunSetupOptions::OnTicks(std::string_view value) {
    const std::optional<std::int64_t> ticks = ParseWhole(value);
    // ParseWhole gives nothing for malformed and overflowing text alike, so both get the same
    // message as 0 or a negative count.
    if (!ticks || *ticks < 1) throw CliError(WholeNumberExpected("tick count", "ticks", value));
    options_.run.ticks = *ticks;
}

void RunSetupOptions::OnControl(std::string_view value) {
    // The first '=' splits the value, so any further one belongs to the text.
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) {
        throw CliError("expected NAME=TEXT in " + Echo("control", value));
    }
    const std::string_view name = value.substr(0, equals);
    const std::string_view text = value.substr(equals + 1);
    const std::optional<ControlId> id = FindControl(name);
    if (!id) throw CliError("unknown control " + Quoted(name) + " in " + Echo("control", value));
    CheckControlText(*id, text, Echo("control", value));
    // One slot per control: a later --control for the same name replaces the earlier one, while
    // --change and --set add to a list.
    options_.controls[Index(*id)] = std::string(text);
}

void RunSetupOptions::OnChange(std::string_view value) {
    const std::size_t colon = value.find(':');
    // The '=' is sought only after the colon, so that the length of the name, equals - colon - 1,
    // cannot wrap around. In "10:Rm=0.5" the colon is at 2 and the '=' at 5, which leaves the two
    // characters "Rm". A value like "a=1:b" finds no '=' and is refused.
    const std::size_t equals = value.find('=', colon == std::string_view::npos ? 0 : colon);
    if (colon == std::string_view::npos || equals == std::string_view::npos) {
        throw CliError("expected TICK:NAME=TEXT in " + Echo("change", value));
    }
    const std::string_view tickText = value.substr(0, colon);
    const std::string_view name = value.substr(colon + 1, equals - colon - 1);
    const std::string_view text = value.substr(equals + 1);
    const std::optional<std::int64_t> tick = ParseWhole(tickText);
    // Only the form of the tick is checked here, so 0 or a negative tick passes until
    // CheckChangeTicks sees it.
    if (!tick) throw CliError("invalid tick " + Quoted(tickText) + " in " + Echo("change", value));
    const std::optional<ControlId> id = FindControl(name);
    if (!id) throw CliError("unknown control " + Quoted(name) + " in " + Echo("change", value));
    CheckControlText(*id, text, Echo("change", value));
    options_.changes.push_back({*tick, *id, std::string(text)});
    // Pushed together with the change, as CheckChangeTicks finds the echo of a change by the same
    // index.
    changeEchoes_.push_back(Echo("change", value));
}

void RunSetupOptions::OnSet(std::string_view value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos)
        throw CliError("expected VAR=NUMBER in " + Echo("set", value));
    const std::string_view name = value.substr(0, equals);
    const std::string_view number = value.substr(equals + 1);
    const std::optional<MarketVariable> variable = FindVariable(name);
    if (!variable) throw CliError("unknown variable " + Quoted(name) + " in " + Echo("set", value));
    double parsed = 0;
    if (const NumberProblem problem = ParseNumber(number, parsed); problem != NumberProblem::None) {
        throw CliError(NumberProblemText(problem, number) + " in " + Echo("set", value));
    }
    // The number is well-formed and finite by now; this asks whether the variable may start at it.
    if (std::optional<std::string> error = CheckStartValue(*variable, parsed)) {
        throw CliError(*error + " in " + Echo("set", value));
    }
    options_.start.push_back({variable->member, parsed});
}

void RunSetupOptions::OnScenario(std::string_view value) {
    // An empty path stands for no scenario in ReadScenario, so an empty name would otherwise be
    // silently ignored.
    if (value.empty()) throw CliError("empty file name in --scenario");
    scenarioPath_ = std::string(value);
}

Scenario RunSetupOptions::ReadScenario() const {
    if (scenarioPath_.empty()) return {};
    ScenarioOrError read = ReadScenarioFile(scenarioPath_);
    if (const ScenarioError* error = std::get_if<ScenarioError>(&read)) {
        throw CliError(FormatScenarioError(*error));
    }
    // Moved out of the local variant, since returning the reference from std::get would copy the
    // scenario.
    return std::move(std::get<Scenario>(read));
}

void RunSetupOptions::CheckChangeTicks(std::int64_t last) const {
    for (std::size_t i = 0; i < options_.changes.size(); ++i) {
        // Stops at the first change that fails, in the order the options were given.
        if (std::optional<std::string> error = CheckChangeTick(options_.changes[i].tick, last)) {
            throw CliError(*error + " in " + changeEchoes_[i]);
        }
    }
}

} // namespace mirl
