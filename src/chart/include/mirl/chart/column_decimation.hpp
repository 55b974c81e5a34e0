#pragma once

#include <cstddef>
#include <vector>

#include "mirl/chart/nice_ticks.hpp"
#include "mirl/chart/series_view.hpp"

namespace mirl {

/// One pixel column of a series: where in the series its first, last, least and greatest finite
/// points are. Drawn through in time order, these four keep every rise and fall the column holds.
struct ColumnExtremes {
    int column = 0; ///< -1 for the point just before the view, the column count for the one after
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t min = 0;
    std::size_t max = 0;
};

/// Reduces the points of `series` between `firstDay` and `lastDay` to the extremes of each of
/// `columnCount` equal columns (day firstDay starts column 0, day lastDay ends the last one), and
/// keeps the last point before the view and the first after it, so the line runs on to the
/// edges. Non-finite values are skipped. `out` is cleared first; its memory is reused. Returns
/// the range of the values in view.
ValueRange DecimateColumns(SeriesView series, double firstDay, double lastDay, int columnCount,
                           std::vector<ColumnExtremes>& out);

} // namespace mirl
