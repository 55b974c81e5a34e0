/*
 * Reduces a day-sorted series to one record per occupied pixel column, holding indices into the
 * series rather than values. One neighbour on each side of the view is kept too, under column -1
 * or columnCount, so a line can enter and leave; the returned range leaves those neighbours out.
 */
#include "mirl/chart/column_decimation.hpp"

#include <algorithm>
#include <cmath>

namespace mirl {

ValueRange DecimateColumns(SeriesView series, double firstDay, double lastDay, int columnCount,
                           std::vector<ColumnExtremes>& out) {
    out.clear();
    ValueRange inView;
    // Written as a negation so that a NaN bound is rejected too.
    if (columnCount <= 0 || series.empty() || !(lastDay > firstDay)) return inView;
    const auto& days = series.days;
    const double columnsPerDay = columnCount / (lastDay - firstDay);

    auto begin = std::lower_bound(days.begin(), days.end(), firstDay);
    if (begin != days.begin()) --begin;
    auto end = std::upper_bound(days.begin(), days.end(), lastDay);
    if (end != days.end()) ++end;
    const auto from = static_cast<std::size_t>(begin - days.begin());
    const auto to = static_cast<std::size_t>(end - days.begin());

    double least = 0;
    double greatest = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double value = series.values[i];
        const double day = days[i];
        if (!std::isfinite(value) || !std::isfinite(day)) continue;
        // With days 0 to 10 over 5 columns, day 3 gives x = 1.5 and column 1; day 10 gives x = 5
        // and stays in column 4.
        const double x = (day - firstDay) * columnsPerDay;
        // Day lastDay itself belongs to the last column, not to the one after the view.
        int column = columnCount - 1;
        if (x < 0)
            column = -1;
        else if (x < columnCount)
            column = static_cast<int>(x);
        else if (day > lastDay)
            column = columnCount;

        if (column >= 0 && column < columnCount) {
            inView.min = std::min(inView.min, value);
            inView.max = std::max(inView.max, value);
        }
        // Comparing with the last record is enough because sorted days never return to an earlier
        // column.
        if (out.empty() || out.back().column != column) {
            out.push_back({column, i, i, i, i});
            least = value;
            greatest = value;
            continue;
        }
        ColumnExtremes& current = out.back();
        current.last = i;
        if (value < least) {
            least = value;
            current.min = i;
        }
        if (value > greatest) {
            greatest = value;
            current.max = i;
        }
    }
    return inView;
}

} // namespace mirl
