/*
 * Replays a second run in bounded steps alongside the live market, samples it into a history of
 * its own and adds its lines to the live chart over the same days.
 */
#include "mirl/app/live_comparison.hpp"

#include <algorithm>

namespace mirl {

namespace {

/// The ticks of the first 100 days, which the comparison runs to from the start.
constexpr std::int64_t kLeadTicks = static_cast<std::int64_t>(kTrendHistoryPoints) * 50;

} // namespace

// The initialisers of ahead_ and history_ read run_ and panels_, so those two members must be
// declared first.
LiveComparison::LiveComparison(const MergedRun& run, QString name, std::vector<TrendPanel> panels)
    : run_(run), name_(std::move(name)), panels_(std::move(panels)), ahead_(run_),
      history_(panels_, 2 * kTrendHistoryPoints) {}

void LiveComparison::Follow(std::int64_t liveTicks) {
    // Fewer ticks than at the last call mean the live market started over, so the run and its
    // points do too.
    if (liveTicks < liveTicks_) {
        ahead_ = RunAhead(run_);
        history_.Clear();
    }
    liveTicks_ = liveTicks;
    // At live tick 30 the target is already 2000 * 50 = 100000; beyond that it is the live tick.
    const std::int64_t wanted = std::max(liveTicks, kLeadTicks);
    // A longer gap closes over several calls, kCatchUpTicks at a time.
    const std::int64_t next = std::min(wanted, ahead_.ticksDone() + kCatchUpTicks);
    ahead_.RunTo(
        next, [this](std::int64_t ticks, const Market& market) { history_.Sample(ticks, market); });
}

void LiveComparison::AddTo(TrendChart& chart) const {
    // This chart borrows history_'s buffers, which the next Follow may change.
    const TrendChart run = history_.ChartOver(chart.firstDay, chart.lastDay, ahead_.applied());
    AddRun(chart, run, {name_, LineStyle::Pale}, QStringLiteral("This session"));
}

} // namespace mirl
