#include "mirl/sweep/run_measurer.hpp"

#include <algorithm>
#include <span>

#include "mirl/csv/csv_rows.hpp"
#include "mirl/scenario/scenario_run.hpp"
#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {

RunMeasurer::RunMeasurer(std::span<const Measure> measures, std::optional<double> windowDays)
    : measures_(measures.begin(), measures.end()), windowDays_(windowDays) {
    for (const Measure& measure : measures_) {
        if (measure.kind == MeasureKind::Final) {
            watchedIndex_.push_back(-1);
            continue;
        }
        auto found = std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) {
            return w.member == measure.variable.member;
        });
        if (found == watched_.end()) {
            watched_.push_back({measure.variable.member, false, false, {}});
            found = watched_.end() - 1;
        }
        found->windowed = found->windowed || OverWindow(measure.kind);
        found->series = found->series || measure.kind == MeasureKind::Settle;
        watchedIndex_.push_back(static_cast<int>(found - watched_.begin()));
    }
    // Those watched from the first tick (settle) come first, so that the variables watched at a
    // tick are always the first few.
    std::stable_partition(watched_.begin(), watched_.end(),
                          [](const Watched& w) { return w.series; });
    for (std::size_t m = 0; m < measures_.size(); ++m) {
        if (watchedIndex_[m] < 0) continue;
        const auto found = std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) {
            return w.member == measures_[m].variable.member;
        });
        watchedIndex_[m] = static_cast<int>(found - watched_.begin());
    }
}

bool RunMeasurer::Run(const MergedRun& run, std::span<double> out,
                      const std::function<bool()>& stopped, std::atomic<std::int64_t>* ticksDone,
                      RowSink* rows) {
    ScenarioRun scenario(run);
    const std::int64_t ticks = run.ticks;
    const std::int64_t window = WindowTicks(windowDays_, ticks, scenario.market().dt);
    for (Watched& watched : watched_) {
        watched.track.Start(ticks, window, watched.windowed, watched.series);
    }

    // The run in stretches: each ends at the next tick from which one more variable is watched,
    // at the next row's tick, or kStride ticks on, or at the last tick; before each the question
    // whether to stop.
    const std::int64_t every = rows ? std::max<std::int64_t>(rows->every, 1) : 0;
    std::int64_t nextRow = rows ? NextRowTick(0, every, ticks) : ticks + 1;
    std::size_t active = 0; // watched_[0, active) are observed after each tick
    while (scenario.ticksDone() < ticks) {
        const std::int64_t done = scenario.ticksDone();
        while (active < watched_.size() && watched_[active].track.firstTick() <= done + 1) {
            ++active;
        }
        std::int64_t until = std::min(ticks, done + kStride);
        if (active < watched_.size()) {
            until = std::min(until, watched_[active].track.firstTick() - 1);
        }
        until = std::min(until, nextRow);
        if (stopped()) return false;
        if (active == 0) {
            scenario.AdvanceTo(until);
        } else {
            // Feeds the market after each tick to the tracks of the variables watched so far.
            struct Observer {
                std::span<Watched> watched;
                void Changed(const Market&, std::span<const ScheduledChange>) {}
                void Ticked(const Market& market) {
                    for (Watched& each : watched) {
                        each.track.Observe(market.*each.member, market.days);
                    }
                }
            } observer{std::span<Watched>(watched_).first(active)};
            scenario.AdvanceTo(until, observer);
        }
        if (ticksDone) ticksDone->fetch_add(until - done, std::memory_order_relaxed);
        if (until == nextRow) {
            rows->Row(until, scenario.market());
            nextRow = NextRowTick(until, every, ticks);
        }
    }

    const Market& market = scenario.market();
    for (std::size_t m = 0; m < measures_.size(); ++m) {
        const double final = market.*measures_[m].variable.member;
        const int index = watchedIndex_[m];
        out[m] =
            index < 0
                ? final
                : watched_[static_cast<std::size_t>(index)].track.Result(measures_[m].kind, final);
    }
    return true;
}

} // namespace mirl
