#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/nice_ticks.hpp"
#include "mirl/chart/series_view.hpp"

namespace mirl {

/// The pixel column a day falls in when columns are `dayPerColumn` wide and column 0 starts at
/// day 0; days beyond +-2^62 columns (or NaN, taken as 0) are held there.
inline std::int64_t AnchoredColumn(double day, double dayPerColumn) {
    constexpr double kFarthest = 4611686018427387904.0; // 2^62
    const double column = std::floor(day / dayPerColumn);
    if (std::isnan(column)) return 0;
    return static_cast<std::int64_t>(std::clamp(column, -kFarthest, kFarthest));
}

/// Rows top..bottom of a pixel column; top > bottom: none.
struct RowRun {
    int top = 1;
    int bottom = 0;
    bool empty() const { return top > bottom; }
};

/// One series of a live chart, reduced to pixel columns that stay anchored to the days as the
/// view moves on: column k holds the points with k <= day / dayPerColumn < k + 1. The extremes
/// of a column the series has moved past never change again, so each update takes in only the
/// points that are new and works out the rows of only the columns they touch; the rest keep
/// their rows until the value axis changes.
///
/// Within a pixel column the line runs between the column's least and greatest values, and on
/// the segments that join its first point to the last point of the column before and its last
/// point to the first of the next. A column's extremes therefore give its rows exactly.
class ColumnTrack {
public:
    /// A column's first, last, least and greatest finite points.
    struct Column {
        double firstDay = 0;
        double first = 0;
        double lastDay = 0;
        double last = 0;
        double min = 1; ///< min > max: no point in the column
        double max = 0;
        bool empty() const { return min > max; }
    };

    /// Forgets every point and makes the columns `dayPerColumn` wide.
    void Reset(double dayPerColumn);

    /// Takes in the points of `series` after the last one taken; the first time, those from
    /// `fromDay` on and the one before. A series that went back before the last point taken is
    /// taken in again, as the first time.
    /// Returns the first column whose rows may have changed, or nothing when no point came.
    std::optional<std::int64_t> TakeNew(SeriesView series, double fromDay);

    /// Lets go of the columns before `column`.
    void DropBefore(std::int64_t column);

    /// The range of the values in columns from..to.
    ValueRange Range(std::int64_t from, std::int64_t to) const;

    /// Works out the rows of columns from..to, with `y` mapping values to pixel rows.
    void ComputeRows(std::int64_t from, std::int64_t to, const AxisMap& y);

    /// The rows of column k as last worked out; none outside the columns held.
    RowRun Rows(std::int64_t k) const {
        const std::int64_t i = k - firstColumn_;
        if (i < 0 || i >= held()) return {};
        return rows_[start_ + static_cast<std::size_t>(i)];
    }

    /// Column k; nullptr outside the columns held.
    const Column* Find(std::int64_t k) const;
    std::int64_t firstColumn() const { return firstColumn_; }
    /// One past the last column held.
    std::int64_t endColumn() const { return firstColumn_ + held(); }

private:
    std::int64_t held() const { return static_cast<std::int64_t>(columns_.size() - start_); }
    std::size_t Slot(std::int64_t k) const {
        return start_ + static_cast<std::size_t>(k - firstColumn_);
    }
    void Clear();
    void Take(double day, double value);
    void WidenRows(std::int64_t from, std::int64_t to, double u0, double y0, double u1, double y1);

    double dayPerColumn_ = 1;
    // The columns held are slots start_ on; the slots before are let go and cleared away now and
    // then, so the vectors slide along the days without growing.
    std::int64_t firstColumn_ = 0;
    std::size_t start_ = 0;
    std::vector<Column> columns_;
    std::vector<RowRun> rows_;
    double lastDay_ = -std::numeric_limits<double>::infinity();
    bool taken_ = false; // a point has been taken since the last Reset
};

} // namespace mirl
