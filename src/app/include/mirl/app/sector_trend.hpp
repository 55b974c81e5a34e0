#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <span>

#include "mirl/chart/trend_canvas.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/model/sector.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

class TrendHistory;

/// The days a student's trend shows: one of the trends window's spans, about 20 s of the market
/// at its normal pace, long enough to see a change take its effect.
inline constexpr double kSectorTrendDays = 25;

/// The size of a student's trend picture with `strips` strips: a phone's width held upright, and
/// the same height for each strip whatever the sector.
QSize SectorTrendSize(std::size_t strips);

/// The chart of one sector as its students see it: the strips of the sector's panel in the
/// history's chart, over the last kSectorTrendDays days, with a marker for every change of
/// `changes` in view, as the trends window marks them. It borrows the history's buffers.
TrendChart SectorTrendChart(const TrendHistory& history, Sector sector,
                            std::span<const ScheduledChange> changes);

// A student's trend picture: the sector's chart drawn by the trends window's own live canvas,
// which takes in only the points that came since it last drew, so that drawing it again costs the
// window's thread little. The canvas starts afresh when the history has been cleared (a new
// session) since it last drew.

class SectorTrend {
public:
    /// The trend of `sector` in `history`'s panels (the dashboard's three).
    SectorTrend(const TrendHistory& history, Sector sector);

    /// Brings the picture up to date with the history and `changes`; returns a copy of it, which
    /// another thread may read while this one draws on.
    QImage Draw(std::span<const ScheduledChange> changes);

    Sector sector() const { return sector_; }

private:
    const TrendHistory& history_;
    Sector sector_;
    TrendCanvas canvas_;
    std::uint64_t clears_;
};

} // namespace mirl
