#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mirl/model/market.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_run.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

// Several runs on the same steps, each as ScenarioRun runs it, and for every pair the first step
// at which they part: the first state after the start where any variable differs, bit for bit.
//
// A tick is a function of the market's state alone: the model reads no clock and nothing else,
// and the same code runs both runs. Two runs in the same state therefore stay in the same state
// until a change is applied to one of them. So a pair is compared at the start and at each step
// before which either of its runs had a change, and nowhere else; between those steps the runs
// go on in long stretches of plain ticks, one run after the other, and a comparison costs what
// its runs cost. Only a caller that looks at every step (a chart) has them go tick by tick.

/// Where two runs of a comparison first differ.
struct Parting {
    std::size_t first = 0; ///< the runs, by their place in the comparison, first < second
    std::size_t second = 1;
    /// The first step after which some variable differs, 0 for the start; none while they are
    /// the same at every step compared.
    std::optional<std::int64_t> step;
    double day = 0;           ///< the first run's day at that step
    std::size_t variable = 0; ///< the first variable that differs, in kMarketVariables
    double firstValue = 0;    ///< its value in each run
    double secondValue = 0;
};

class RunComparison {
public:
    /// The runs started (`runs` holds at least one), no tick done, their starts compared.
    explicit RunComparison(std::span<const MergedRun> runs);

    std::size_t size() const { return runs_.size(); }
    const Market& market(std::size_t run) const { return runs_[run].market(); }
    std::int64_t ticksDone() const { return ticksDone_; }

    /// Runs every run until `tick` ticks are done, each change applied just before its tick,
    /// comparing the pairs where a change may have parted them.
    void AdvanceTo(std::int64_t tick);

    /// AdvanceTo for a caller that follows every step: `watcher.Changed(run, market, changes)`
    /// once a run's changes due before a tick are applied (when it has any), and
    /// `watcher.Ticked(*this)` once every run has run a tick.
    template <typename Watcher> void AdvanceTo(std::int64_t tick, Watcher& watcher);

    /// Applies each run's changes due before the next tick without running it (the changes made
    /// after a recording's last tick); `watcher.Changed` sees them. Nothing is compared.
    template <typename Watcher> void ApplyDueChanges(Watcher& watcher);

    /// Every pair's parting so far: (0, 1), (0, 2), ..., (1, 2), ...
    std::span<const Parting> partings() const { return partings_; }

private:
    /// The first tick before which some run has a change.
    std::int64_t NextChangeTick() const;
    /// Compares the pairs not parted yet, at the step just done.
    void ComparePairs();

    std::vector<ScenarioRun> runs_;
    std::vector<Parting> partings_;
    std::int64_t ticksDone_ = 0;
};

template <typename Watcher> void RunComparison::AdvanceTo(std::int64_t tick, Watcher& watcher) {
    struct OneRun {
        Watcher& watcher;
        std::size_t run;
        bool changed = false;
        void Changed(const Market& market, std::span<const ScheduledChange> changes) {
            changed = true;
            watcher.Changed(run, market, changes);
        }
        void Ticked(const Market&) {}
    };
    while (ticksDone_ < tick) {
        const std::int64_t step = ticksDone_ + 1;
        bool changed = false;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            OneRun one{watcher, i};
            runs_[i].AdvanceTo(step, one);
            changed = changed || one.changed;
        }
        ticksDone_ = step;
        if (changed) ComparePairs();
        watcher.Ticked(*this);
    }
}

template <typename Watcher> void RunComparison::ApplyDueChanges(Watcher& watcher) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const std::span<const ScheduledChange> applied = runs_[i].ApplyDueChanges();
        if (!applied.empty()) watcher.Changed(i, runs_[i].market(), applied);
    }
}

} // namespace mirl
