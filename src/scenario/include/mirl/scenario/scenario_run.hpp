#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/scenario/change_schedule.hpp"
#include "mirl/scenario/merged_run.hpp"

namespace mirl {

// A run of the market as a scenario describes it, without a window: the headless runner's CSV
// run, a replay checked against its recorded end, one run among many of a parameter sweep.
//
// The market starts as the window starts it: InitModel reads the controls' texts by the value
// rule, then the start values are set. Just before each change's tick the control's text becomes
// the change's text and its change handler runs, as when a user types it. Between two changes
// the run is nothing but calls of Tick, so that a long run costs the model's work alone; a caller
// that looks at the market after every tick pays for that and no more.

class ScenarioRun {
public:
    /// The market started for `run`, no tick done and no change applied yet. Only the run's
    /// control texts, start values and changes are read: how long to run is the caller's affair.
    explicit ScenarioRun(const MergedRun& run);

    const Market& market() const { return market_; }
    std::int64_t ticksDone() const { return ticksDone_; }
    /// The tick before which the next change comes, or ChangeSchedule::kNoMoreChanges.
    std::int64_t nextChangeTick() const { return schedule_.nextTick(); }
    /// The text each control holds now, indexed by ControlId: its start text, or the text of the
    /// last change applied to it.
    const std::array<std::string, kControlCount>& controlTexts() const { return texts_; }

    /// Runs ticks until `tick` ticks are done, each change applied just before its tick; the
    /// changes for the tick after `tick` wait for the next call. Does nothing when `tick` ticks
    /// are done already.
    void AdvanceTo(std::int64_t tick);

    /// AdvanceTo for a caller that follows every tick, such as a chart of the run: calls
    /// `watcher.Changed(market, changes)` once the changes due before a tick are applied (when
    /// there are any), and `watcher.Ticked(market)` after every tick.
    template <typename Watcher> void AdvanceTo(std::int64_t tick, Watcher& watcher);

    /// Applies the changes due before the next tick without running it: at the end of a run,
    /// those made after its last tick, so that the market ends in the state they leave. Returns
    /// the changes applied, valid until the next call.
    std::span<const ScheduledChange> ApplyDueChanges();

private:
    Market market_;
    std::array<std::string, kControlCount> texts_;
    ChangeSchedule schedule_;
    std::int64_t ticksDone_ = 0;
};

template <typename Watcher> void ScenarioRun::AdvanceTo(std::int64_t tick, Watcher& watcher) {
    while (ticksDone_ < tick) {
        const std::span<const ScheduledChange> applied = ApplyDueChanges();
        if (!applied.empty()) watcher.Changed(market_, applied);
        // Once the changes due are applied, the next one comes after the next tick at the
        // earliest, so every pass runs at least one tick.
        const std::int64_t stop = std::min(tick, schedule_.nextTick() - 1);
        for (std::int64_t done = ticksDone_; done < stop; ++done) {
            market_.Tick();
            watcher.Ticked(market_);
        }
        ticksDone_ = stop;
    }
}

} // namespace mirl
