#include "mirl/scenario/merged_run.hpp"

#include <algorithm>
#include <iterator>

#include "mirl/model/parameter_table.hpp"

namespace mirl {

namespace {

std::vector<ScheduledChange> ByTick(std::vector<ScheduledChange> changes) {
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const ScheduledChange& a, const ScheduledChange& b) { return a.tick < b.tick; });
    return changes;
}

/// True when the options change what happens in a run, not only what it prints.
bool ChangesTheRun(const Scenario& options) {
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

Scenario MergeScenarios(const Scenario& file, const Scenario& options) {
    Scenario merged;
    merged.title = file.title;
    merged.description = file.description;

    for (std::size_t i = 0; i < kControlCount; ++i) {
        merged.controls[i] = options.controls[i] ? options.controls[i] : file.controls[i];
    }

    const auto setByOptions = [&options](const VariableSetting& setting) {
        return std::any_of(options.start.begin(), options.start.end(),
                           [&](const VariableSetting& s) { return s.member == setting.member; });
    };
    std::copy_if(file.start.begin(), file.start.end(), std::back_inserter(merged.start),
                 [&](const VariableSetting& s) { return !setByOptions(s); });
    merged.start.insert(merged.start.end(), options.start.begin(), options.start.end());

    // std::merge takes from its first range first where both hold equal ticks.
    const std::vector<ScheduledChange> fileChanges = ByTick(file.changes);
    const std::vector<ScheduledChange> optionChanges = ByTick(options.changes);
    std::merge(fileChanges.begin(), fileChanges.end(), optionChanges.begin(), optionChanges.end(),
               std::back_inserter(merged.changes),
               [](const ScheduledChange& a, const ScheduledChange& b) { return a.tick < b.tick; });

    merged.run.ticks = options.run.ticks ? options.run.ticks : file.run.ticks;
    merged.run.every = options.run.every ? options.run.every : file.run.every;
    merged.run.vars = options.run.vars ? options.run.vars : file.run.vars;

    if (file.end) {
        const bool sameLength = !merged.run.ticks || *merged.run.ticks == file.end->ticks;
        if (sameLength && !ChangesTheRun(options)) {
            merged.end = file.end;
        } else if (!merged.run.ticks) {
            merged.run.ticks = file.end->ticks;
        }
    }
    return merged;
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
    std::erase_if(run.changes, [last](const ScheduledChange& c) { return c.tick - 1 > last; });
    return run;
}

Status CheckChangeTick(std::int64_t tick, std::int64_t ticks) {
    if (tick >= 1 && tick <= ticks) return {};
    return Error("tick " + std::to_string(tick) + " outside " +
                 (ticks > 0 ? "1.." + std::to_string(ticks) : "a run of 0 ticks"));
}

} // namespace mirl
