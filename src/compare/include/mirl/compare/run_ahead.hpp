#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mirl/model/market.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario_run.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

/// A scenario's run kept ahead of a live market, for the window to draw behind it. It runs as
/// ScenarioRun runs it and is sampled as the window samples its own market: after each tick at
/// which the dashboard is redrawn (the first, then every 50th). Past the end of its scenario it
/// goes on ticking with no more changes, so it keeps up with a session however long.
class RunAhead {
public:
    explicit RunAhead(const MergedRun& run);

    std::int64_t ticksDone() const { return run_.ticksDone(); }
    const Market& market() const { return run_.market(); }

    /// Runs on until `tick` ticks are done, calling `sample(ticks, market)` after each redraw
    /// tick on the way, `ticks` counting that tick.
    template <typename Sample> void RunTo(std::int64_t tick, Sample&& sample);

    /// The changes applied so far, in tick order.
    std::span<const ScheduledChange> applied() const {
        return std::span(changes_).first(appliedCount_);
    }

private:
    ScenarioRun run_;
    std::vector<ScheduledChange> changes_;
    std::size_t appliedCount_ = 0;
};

template <typename Sample> void RunAhead::RunTo(std::int64_t tick, Sample&& sample) {
    struct Sampler {
        Sample& sample;
        RunAhead& ahead;
        std::int64_t done;
        std::int32_t countdown;
        void Changed(const Market&, std::span<const ScheduledChange> changes) {
            ahead.appliedCount_ += changes.size();
        }
        void Ticked(const Market& market) {
            ++done;
            // The countdown goes down by one a tick, and up again at the tick that redraws.
            if (market.redrawCountdown > countdown) sample(done, market);
            countdown = market.redrawCountdown;
        }
    } sampler{sample, *this, run_.ticksDone(), run_.market().redrawCountdown};
    run_.AdvanceTo(tick, sampler);
}

} // namespace mirl
