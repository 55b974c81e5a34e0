#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mirl/chart/gauged_trends.hpp"
#include "mirl/chart/series_view.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

/// Points a history keeps at most: 100 days at one point per dashboard redraw (every 50 ticks of
/// 0.001 day).
inline constexpr std::size_t kTrendHistoryPoints = 2000;

// The recent past of the trends window's variables: one point per dashboard redraw, the newest
// kTrendHistoryPoints of them. Each column (the ticks, the days, every variable and every
// reference) is one contiguous buffer with room for twice the points kept: a sample goes at the
// end, the oldest point leaves from the front, and when the end reaches the buffer's end the
// points kept are moved back to its start, all columns at once. So a sample costs a few stores,
// the charts read each series as one span, and the memory never grows past its first size.

class TrendHistory {
public:
    /// A history of the variables of `panels`, keeping at most `capacity` (>= 1) points.
    explicit TrendHistory(std::vector<TrendPanel> panels = GaugedTrendPanels(),
                          std::size_t capacity = kTrendHistoryPoints);

    /// Adds a point: `market` after `tick` ticks.
    void Sample(std::int64_t tick, const Market& market);

    /// Forgets every point.
    void Clear();
    /// How many times it has been cleared: a live chart drawn before the last Clear starts afresh.
    std::uint64_t clears() const { return clears_; }

    std::size_t size() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    const std::vector<TrendPanel>& panels() const { return panels_; }

    std::span<const std::int64_t> ticks() const { return {ticks_.data() + first_, count_}; }
    std::span<const double> days() const { return Column(days_); }

    /// The chart of every variable, each in a strip of its own in its sector's panel, over the
    /// `spanDays` days up to the newest point (from day 0 while fewer days have passed), with a
    /// marker for each tick of `changes` (in tick order) in view. The chart borrows this
    /// history's buffers: it is good until the next Sample or Clear.
    TrendChart Chart(double spanDays, std::span<const ScheduledChange> changes = {}) const;

    /// The same chart over days `firstDay` to `lastDay`.
    TrendChart ChartOver(double firstDay, double lastDay,
                         std::span<const ScheduledChange> changes = {}) const;

    /// The day the market had once `ticks` ticks were done, worked out from the point nearest
    /// before it (or the first) and the tick's length; NaN while the history is empty.
    double DayAfter(std::int64_t ticks) const;

    /// The history as CSV: tick, days and the variables, one row per point, oldest first, in the
    /// numbers and columns of mirl-sim's output.
    std::string Csv() const;

    /// Bytes held, buffers included.
    std::size_t MemoryBytes() const;

private:
    std::span<const double> Column(const std::vector<double>& column) const {
        return {column.data() + first_, count_};
    }
    SeriesView View(const std::vector<double>& column) const { return {days(), Column(column)}; }

    std::vector<TrendPanel> panels_;
    std::vector<TrendVariable> variables_;   ///< panel after panel
    std::vector<MarketVariable> csvColumns_; ///< the variables, as the CSV names them
    std::size_t capacity_;
    std::size_t first_ = 0; ///< the oldest point's place in every buffer
    std::size_t count_ = 0;
    std::uint64_t clears_ = 0;
    std::vector<std::int64_t> ticks_;
    std::vector<double> days_;
    double dt_ = 0;                               ///< the tick's length at the newest point
    std::vector<std::vector<double>> values_;     ///< one per variable
    std::vector<std::vector<double>> references_; ///< one per variable; empty: it has none

    /// The markers of the changes seen so far, one per tick in tick order, each made once: its
    /// day worked out when its changes came, and kept, so that it never moves.
    struct MarkedTick {
        std::int64_t tick;
        DayMarker marker;
    };
    /// Brings marked_ up to `changes`, a log that only grows (anything else starts it afresh).
    void Mark(std::span<const ScheduledChange> changes) const;
    mutable std::vector<MarkedTick> marked_;
    mutable std::size_t markedChanges_ = 0; ///< the changes marked_ holds
    mutable std::optional<ScheduledChange> firstMarked_;
};

} // namespace mirl
