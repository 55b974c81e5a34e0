#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "mirl/app/trend_history.hpp"
#include "mirl/chart/gauged_trends.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/compare/run_ahead.hpp"
#include "mirl/scenario/merged_run.hpp"

namespace mirl {

// A run the trends window compares the live market with: a scenario or a recording, run as the
// headless runner runs it (RunAhead) on the window's own thread, sampled where the market is
// sampled into a history of its own, and drawn as a pale line behind each live one, reduced to
// the pixel columns as the live lines are.
//
// It runs ahead of the market: from the start to the end of the first 100 days at once, so that
// a class sees where the run they compare with goes while the view still shows the days to come;
// then at the market's pace, 50 ticks a redraw, a few microseconds. A catch-up (the window was
// hidden, or the comparison just opened) goes at most kCatchUpTicks a redraw, a fraction of one
// interval of the pace, so the window's pace never waits for it. When the market starts again
// (its ticks go back), so does the comparison.

class LiveComparison {
public:
    /// Ticks the comparison runs at most at one redraw.
    static constexpr std::int64_t kCatchUpTicks = 5000;

    /// The comparison with `run`, named `name` in the chart's key, of the variables of `panels`.
    LiveComparison(const MergedRun& run, QString name, std::vector<TrendPanel> panels);

    const QString& name() const { return name_; }
    std::int64_t ticksDone() const { return ahead_.ticksDone(); }

    /// Brings the comparison on towards the live market after `liveTicks` ticks: to the end of
    /// its first 100 days, and beyond as the market goes, at most kCatchUpTicks at a time.
    void Follow(std::int64_t liveTicks);

    /// Adds the comparison to `chart`, the live chart, as a pale run behind it, over its days.
    /// What it adds borrows from the comparison until the next Follow.
    void AddTo(TrendChart& chart) const;

private:
    MergedRun run_;
    QString name_;
    std::vector<TrendPanel> panels_;
    RunAhead ahead_;
    TrendHistory history_;
    std::int64_t liveTicks_ = 0;
};

} // namespace mirl
