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

} // namespace

MergedRun MergeRun(const Scenario& file, const Scenario& options) {
    MergedRun run;

    if (options.run.ticks) {
        run.ticks = *options.run.ticks;
    } else if (file.run.ticks) {
        run.ticks = *file.run.ticks;
    } else if (file.end) {
        run.ticks = file.end->ticks;
    }
    run.every = options.run.every.value_or(file.run.every.value_or(0));
    if (options.run.vars) {
        run.columns = *options.run.vars;
    } else if (file.run.vars) {
        run.columns = *file.run.vars;
    } else {
        run.columns.assign(kMarketVariables.begin(), kMarketVariables.end());
    }

    for (const ParameterControl& control : kControls) {
        const std::size_t i = Index(control.id);
        run.controlTexts[i] = options.controls[i].value_or(
            file.controls[i].value_or(std::to_string(control.defaultValue)));
    }

    const auto setByOptions = [&options](const VariableSetting& setting) {
        return std::any_of(options.start.begin(), options.start.end(),
                           [&](const VariableSetting& s) { return s.member == setting.member; });
    };
    std::copy_if(file.start.begin(), file.start.end(), std::back_inserter(run.start),
                 [&](const VariableSetting& s) { return !setByOptions(s); });
    run.start.insert(run.start.end(), options.start.begin(), options.start.end());

    // std::merge takes from its first range first where both hold equal ticks.
    const std::vector<ScheduledChange> fileChanges = ByTick(file.changes);
    const std::vector<ScheduledChange> optionChanges = ByTick(options.changes);
    std::merge(fileChanges.begin(), fileChanges.end(), optionChanges.begin(), optionChanges.end(),
               std::back_inserter(run.changes),
               [](const ScheduledChange& a, const ScheduledChange& b) { return a.tick < b.tick; });
    const std::int64_t last = run.ticks;
    std::erase_if(run.changes, [last](const ScheduledChange& c) { return c.tick - 1 > last; });
    return run;
}

} // namespace mirl
