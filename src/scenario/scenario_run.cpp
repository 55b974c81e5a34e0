#include "mirl/scenario/scenario_run.hpp"

#include <algorithm>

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

void ScenarioRun::AdvanceTo(std::int64_t tick) {
    while (ticksDone_ < tick) {
        ApplyDueChanges();
        // Once the changes due are applied, the next one comes after the next tick at the
        // earliest, so every pass runs at least one tick.
        const std::int64_t stop = std::min(tick, schedule_.nextTick() - 1);
        for (std::int64_t done = ticksDone_; done < stop; ++done) {
            market_.Tick();
        }
        ticksDone_ = stop;
    }
}

void ScenarioRun::ApplyDueChanges() {
    for (const ScheduledChange& change : schedule_.TakeDue(ticksDone_ + 1)) {
        std::string& text = texts_[Index(change.control)];
        text = change.text;
        ApplyControlValue(market_, change.control,
                          ValueOf(text, ControlOf(change.control).minValue));
    }
}

} // namespace mirl
