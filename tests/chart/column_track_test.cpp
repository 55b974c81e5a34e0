#include "mirl/chart/column_track.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace mirl {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A value that is NaN or infinite is no point of the line: it neither starts, ends nor widens a
// column, and a column of such values alone stays empty.
TEST(ColumnTrackTest, NonFiniteValuesAreNoPoints) {
    const std::vector<double> days{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> values{1, kNaN, kInfinity, -kInfinity, 5, kNaN, 3, 4, kNaN, 2};
    ColumnTrack track;
    track.Reset(2); // column k holds days 2k and 2k + 1
    ASSERT_EQ(track.TakeNew({days, values}, 0), std::optional<std::int64_t>(0));

    struct Expected {
        std::int64_t column;
        bool empty;
        double first, last, min, max;
    };
    const Expected columns[] = {
        {0, false, 1, 1, 1, 1},                         // 1, then NaN
        {1, true, 0, 0, 0, 0},                          // +inf, -inf
        {2, false, 5, 5, 5, 5},                         // 5, then NaN
        {3, false, 3, 4, 3, 4}, {4, false, 2, 2, 2, 2}, // NaN, then 2
    };
    for (const Expected& expected : columns) {
        SCOPED_TRACE(expected.column);
        const ColumnTrack::Column* column = track.Find(expected.column);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->empty(), expected.empty);
        if (expected.empty) continue;
        EXPECT_EQ(column->first, expected.first);
        EXPECT_EQ(column->last, expected.last);
        EXPECT_EQ(column->min, expected.min);
        EXPECT_EQ(column->max, expected.max);
    }
    const ValueRange range = track.Range(0, 4);
    EXPECT_EQ(range.min, 1);
    EXPECT_EQ(range.max, 5);

    // The rows of each column are those of finite values: within the picture.
    track.ComputeRows(0, 4, AxisMap{0, 10, 100, 0});
    for (std::int64_t k = 0; k <= 4; ++k) {
        const RowRun rows = track.Rows(k);
        if (rows.empty()) continue;
        EXPECT_GE(rows.top, 0) << k;
        EXPECT_LE(rows.bottom, 100) << k;
    }
}

} // namespace
} // namespace mirl
