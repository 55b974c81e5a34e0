#include "mirl/scenario/scenario_run.hpp"

#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"

namespace mirl {

ScenarioRun::ScenarioRun(const MergedRun& run) : texts_(run.controlTexts), schedule_(run.changes) {
    market_.InitModel(
        [this](ControlId id) { return ValueOf(texts_[Index(id)], ControlOf(id).minValue); });
    for (const VariableSetting& setting : run.start) {
        market_.*setting.member = setting.value;
    }
}

namespace {

/// A watcher that looks at nothing: the plain run, nothing but calls of Tick between changes.
struct Unwatched {
    void Changed(const Market&, std::span<const ScheduledChange>) {}
    void Ticked(const Market&) {}
};

} // namespace

void ScenarioRun::AdvanceTo(std::int64_t tick) {
    Unwatched unwatched;
    AdvanceTo(tick, unwatched);
}

std::span<const ScheduledChange> ScenarioRun::ApplyDueChanges() {
    const std::span<const ScheduledChange> due = schedule_.TakeDue(ticksDone_ + 1);
    for (const ScheduledChange& change : due) {
        std::string& text = texts_[Index(change.control)];
        text = change.text;
        ApplyControlValue(market_, change.control,
                          ValueOf(text, ControlOf(change.control).minValue));
    }
    return due;
}

} // namespace mirl
