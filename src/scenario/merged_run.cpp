/*
 * Lays one scenario over another and turns the result into the plain settings a run starts from.
 * MergeScenarios takes the options' value where there is one and the file's otherwise, puts the
 * changes of both in tick order, and ends with CheckStartTexts, so what it returns has passed that
 * check. MergedRunOf then resolves what is still optional and drops changes the run is too short
 * for; it checks nothing itself. CheckChangeTick stands apart, for a single tick against a known
 * length.
 */
#include "mirl/scenario/merged_run.hpp"

#include <algorithm>
#include <iterator>

#include "mirl/base/text.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"

namespace mirl {

namespace {

// The sort is stable because changes at one tick are applied in list order, and the last one to a
// control decides its text. The argument is a copy, so the caller's list keeps its order.
std::vector<ScheduledChange> ByTick(std::vector<ScheduledChange> changes) {
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const ScheduledChange& a, const ScheduledChange& b) { return a.tick < b.tick; });
    return changes;
}

/// True when the options change what happens in a run, not only what it prints.
bool ChangesTheRun(const Scenario& options) {
    // An empty text counts as given too. The [run] settings are left out here; MergeScenarios
    // compares the length on its own.
    return std::any_of(options.controls.begin(), options.controls.end(),
                       [](const auto& text) { return text.has_value(); }) ||
           !options.start.empty() || !options.changes.empty();
}

} // namespace

std::array<std::string, kControlCount> DefaultControlTexts() {
    std::array<std::string, kControlCount> texts;
    for (const ParameterControl& control : kControls) {
        texts[Index(control.id)] = std::to_string(control.defaultValue);
    }
    return texts;
}

Result<Scenario> MergeScenarios(const Scenario& file, const Scenario& options) {
    Scenario merged;
    merged.title = file.title;
    merged.description = file.description;

    // Where the texts the file keeps stand in it; a text of the options has no place.
    merged.source = file.source;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        merged.controls[i] = options.controls[i] ? options.controls[i] : file.controls[i];
        if (options.controls[i] && merged.source) merged.source->controlTexts[i] = {};
    }

    const auto setByOptions = [&options](const VariableSetting& setting) {
        return std::any_of(options.start.begin(), options.start.end(),
                           [&](const VariableSetting& s) { return s.member == setting.member; });
    };
    // A start value of the file gives way when the options set the same variable: P and dt in the
    // file with P in the options gives the file's dt, then the options' P.
    std::copy_if(file.start.begin(), file.start.end(), std::back_inserter(merged.start),
                 [&](const VariableSetting& s) { return !setByOptions(s); });
    merged.start.insert(merged.start.end(), options.start.begin(), options.start.end());

    // std::merge takes from its first range first where both hold equal ticks.
    const std::vector<ScheduledChange> fileChanges = ByTick(file.changes);
    const std::vector<ScheduledChange> optionChanges = ByTick(options.changes);
    // At equal ticks the options' change is thus applied last and wins. File ticks 2 and 7 with
    // option ticks 2 and 5 give 2 (file), 2 (option), 5, 7.
    std::merge(fileChanges.begin(), fileChanges.end(), optionChanges.begin(), optionChanges.end(),
               std::back_inserter(merged.changes),
               [](const ScheduledChange& a, const ScheduledChange& b) { return a.tick < b.tick; });

    merged.run.ticks = options.run.ticks ? options.run.ticks : file.run.ticks;
    merged.run.every = options.run.every ? options.run.every : file.run.every;
    merged.run.vars = options.run.vars ? options.run.vars : file.run.vars;

    // A recorded end holds only for the run it was recorded from. With an end at tick 500, options
    // asking for 300 ticks drop it; options that change a control and give no length drop it too,
    // but its 500 stays as the length.
    if (file.end) {
        const bool sameLength = !merged.run.ticks || *merged.run.ticks == file.end->ticks;
        if (sameLength && !ChangesTheRun(options)) {
            merged.end = file.end;
        } else if (!merged.run.ticks) {
            merged.run.ticks = file.end->ticks;
        }
    }
    if (Status checked = CheckStartTexts(merged); !checked) return checked.error();
    return merged;
}

// Refuses a control text that would silently have no effect: the control is not read at start, and
// its variable would begin with another value than the text means.
Status CheckStartTexts(const Scenario& scenario) {
    Market start;
    start.InitModel(DefaultControlValue);
    for (const VariableSetting& setting : scenario.start)
        start.*setting.member = setting.value;
    // Reads a text through the value rule on a scratch market, so `start` is not disturbed.
    const auto readAs = [](const ParameterControl& control, std::string_view text) {
        Market market;
        ApplyControlValue(market, control.id, ValueOf(text, control.minValue));
        return market.*control.variable;
    };
    for (const ParameterControl& control : kControls) {
        const std::optional<std::string>& text = scenario.controls[Index(control.id)];
        if (control.readAtStart || !text) continue;
        const double meant = readAs(control, *text);
        const double asDefault = readAs(control, std::to_string(control.defaultValue));
        // A text that means the default, or the value the variable starts with anyway, misleads
        // nobody and passes.
        if (meant == asDefault || meant == start.*control.variable) continue;

        const std::string name(control.name);
        const std::string variable(VariableOf(control.variable)->name);
        const std::string value = ShortestText(meant);
        Error error;
        error.what = name + "'s text " + Quoted(*text) + " is not read at start, so " + variable +
                     " would stay " + ShortestText(start.*control.variable) + ": ";
        const ScenarioSource::Place place = scenario.source
                                                ? scenario.source->controlTexts[Index(control.id)]
                                                : ScenarioSource::Place{};
        if (place.line > 0) {
            error.file = scenario.source->file;
            error.line = place.line;
            error.column = place.column;
            error.what += "set " + variable + " = " + value + " in [start] too, or change " + name +
                          " at tick 1 with a [[change]]";
        } else {
            error.what += "set " + variable + " to " + value + " at the start too, or change " +
                          name + " at tick 1";
        }
        return error;
    }
    return {};
}

MergedRun MergedRunOf(const Scenario& scenario) {
    MergedRun run;
    if (scenario.run.ticks) {
        run.ticks = *scenario.run.ticks;
    } else if (scenario.end) {
        run.ticks = scenario.end->ticks;
    }
    run.every = scenario.run.every.value_or(0);
    if (scenario.run.vars) run.columns = *scenario.run.vars;

    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (scenario.controls[i]) run.controlTexts[i] = *scenario.controls[i];
    }
    run.start = scenario.start;
    run.changes = ByTick(scenario.changes);
    const std::int64_t last = run.ticks;
    // A change for the tick after the last is kept, as it sets the state the run ends in: with 100
    // ticks, 101 stays and 102 goes. Subtracting from the change's tick avoids last + 1, which
    // could overflow.
    std::erase_if(run.changes, [last](const ScheduledChange& c) { return c.tick - 1 > last; });
    return run;
}

// Stricter than MergedRunOf: with 10 ticks, 10 passes and 11 does not.
Status CheckChangeTick(std::int64_t tick, std::int64_t ticks) {
    if (tick >= 1 && tick <= ticks) return {};
    return Error("tick " + std::to_string(tick) + " outside " +
                 (ticks > 0 ? "1.." + std::to_string(ticks) : "a run of 0 ticks"));
}

} // namespace mirl
